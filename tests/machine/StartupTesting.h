// Stand-ins of the packages the start-up investigation and the machine observer meet: a display
// that watches the welcome message on the bus, a plain subsystem registered under a name
// ("EBY"), an update controller that prefers a mode, a power-down observer the test triggers,
// an EEPROM that counts the counter stores; and the shaft's notices as the drive sends them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/AUCI/IAutomaticUpdateControllerMGR.h"
#include "interfaces/QuietManager.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDDI/CStitchCounterData.h"
#include "system/PDOI/IPowerDownCB.h"
#include "system/PDOI/IPowerDownObserver.h"
#include "system/PDOI/IPowerDownObserverMGR.h"
#include "support/HandlerGate.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace machine_testing {

// A subsystem that only takes part in the steps, under its name.
class NamedSubsystem : public TQuietMGR<SYMI::ISubSystemMGR> {
public:
    explicit NamedSubsystem(std::string name = "EBY") : m_name(std::move(name)) {}
    std::string getName() const override { return m_name; }

private:
    std::string m_name;
};

// The display's part of the welcome screen: the texts of CMsgSystemInitialized, as it gets them
// on the bus.
class WelcomeDisplay : public NamedSubsystem {
public:
    WelcomeDisplay() : NamedSubsystem("TSTUI") {}
    bool doResolveRelations() override { return MSBI::IMsgBusMGR::getInstance() != nullptr; }
    void doInitialize(TokenPtr) override
    {
        m_watch.setAccepting(MSBI::kMsgSystemInitialized, true);
        m_watch.subscribe(1);
    }
    void doTerminate() override { m_watch.unsubscribe(); }

    std::vector<std::string> texts()
    {
        std::lock_guard lock(m_watch.mutex);
        return m_watch.texts;
    }

private:
    struct Watch : MSBI::CMsgHandler {
        std::string getName() const override { return "TSTUI"; }
        void onMsgSystemInitialized(const MSBI::CMsgSystemInitialized& message) override
        {
            std::lock_guard lock(mutex);
            texts.push_back(message.getText());
        }
        std::mutex mutex;
        std::vector<std::string> texts;
    };
    Watch m_watch;
};

// An update controller that asks for (run mode, sub-mode) at once.
class PreferringUpdateController : public TQuietMGR<AUCI::IAutomaticUpdateControllerMGR>,
                                   public AUCI::IAutomaticUpdateController {
public:
    PreferringUpdateController(std::int32_t runMode, std::int32_t subMode) : m_runMode(runMode), m_subMode(subMode) {}
    AUCI::IAutomaticUpdateController* getAutomaticUpdateController() override { return this; }
    void getPreferredMode(AUCI::IAUCPreferredModeCB* callback) override
    {
        callback->onPreferredMode(true, m_subMode, m_runMode);
    }

private:
    std::int32_t m_runMode;
    std::int32_t m_subMode;
};

// The callbacks registered with a test power-down observer, shared with the test, which calls
// the power-down and counts them also after the observer's manager is gone.
class PowerDownCallbacks {
public:
    void add(PDOI::IPowerDownCB* callback)
    {
        std::lock_guard lock(m_mutex);
        m_callbacks.push_back(callback);
    }
    void remove(PDOI::IPowerDownCB* callback)
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_callbacks, callback);
    }
    void powerDown()
    {
        std::vector<PDOI::IPowerDownCB*> callbacks;
        {
            std::lock_guard lock(m_mutex);
            callbacks = m_callbacks;
        }
        for (PDOI::IPowerDownCB* callback : callbacks) callback->onPowerDown();
    }
    std::size_t registered()
    {
        std::lock_guard lock(m_mutex);
        return m_callbacks.size();
    }

private:
    std::mutex m_mutex;
    std::vector<PDOI::IPowerDownCB*> m_callbacks;
};

// A power-down observer that keeps its callbacks in the test's list.
class TestPowerDown : public TQuietMGR<PDOI::IPowerDownObserverMGR>, public PDOI::IPowerDownObserver {
public:
    explicit TestPowerDown(std::shared_ptr<PowerDownCallbacks> callbacks) : m_callbacks(std::move(callbacks)) {}
    PDOI::IPowerDownObserver* getPowerDownObserver() override { return this; }
    bool registerPowerDown(PDOI::IPowerDownCB* callback) override
    {
        m_callbacks->add(callback);
        return true;
    }
    bool unregisterPowerDown(PDOI::IPowerDownCB* callback) override
    {
        m_callbacks->remove(callback);
        return true;
    }

private:
    std::shared_ptr<PowerDownCallbacks> m_callbacks;
};

// The EEPROM of the data root ("EEPROM"), counting the stitch-counter stores with and without
// backup and keeping the last record written.
class CountingEeprom : public SDDI::IEepromDevice, public HandlerGate {
public:
    bool read(std::int32_t index, std::int32_t& value) override { return m_device.read(index, value); }
    bool write(std::int32_t index, std::int32_t value) override { return m_device.write(index, value); }
    bool readParamData(std::string& bytes) override { return m_device.readParamData(bytes); }
    bool writeParamData(const std::string& bytes) override { return m_device.writeParamData(bytes); }
    bool readStitchCounter(SDDI::CStitchCounterData& record) override { return m_device.readStitchCounter(record); }
    // Counted as it is asked; after block() held until release().
    bool writeStitchCounter(const SDDI::CStitchCounterData& record, bool withBackup) override
    {
        {
            std::unique_lock lock(m_mutex);
            (withBackup ? m_withBackup : m_withoutBackup) += 1;
            m_records.push_back(record);
            holdIfBlocked(lock);
        }
        return m_device.writeStitchCounter(record, withBackup);
    }
    bool format(bool keepServiceData) override { return m_device.format(keepServiceData); }
    bool readImage(std::string& image) override { return m_device.readImage(image); }
    bool writeImage(const std::string& image) override { return m_device.writeImage(image); }
    bool readFixedData(std::int32_t offset, std::int32_t& value) override { return m_device.readFixedData(offset, value); }
    bool writeFixedData(std::int32_t offset, std::int32_t value) override { return m_device.writeFixedData(offset, value); }

    int stores(bool withBackup)
    {
        std::lock_guard lock(m_mutex);
        return withBackup ? m_withBackup : m_withoutBackup;
    }
    SDDI::CStitchCounterData last()
    {
        std::lock_guard lock(m_mutex);
        return m_records.empty() ? SDDI::CStitchCounterData() : m_records.back();
    }
    // Every record asked to be written, in order.
    std::vector<SDDI::CStitchCounterData> records()
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }

private:
    SDD::CEepromDevice m_device;
    int m_withBackup = 0;
    int m_withoutBackup = 0;
    std::vector<SDDI::CStitchCounterData> m_records;
};

// The drive's notices: window passes of "MAC_Stitchcounter" and the drive state.
struct ShaftNotices {
    // Enters and leaves the window, count times.
    void passes(int count)
    {
        for (int i = 0; i < count; ++i) {
            windows.send(std::string("MAC_Stitchcounter"), true, std::int32_t(1), std::int32_t(100));
            windows.send(std::string("MAC_Stitchcounter"), false, std::int32_t(1), std::int32_t(100));
        }
    }
    UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender windows;
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender driveState;
};

}  // namespace machine_testing

// Helpers of the machine-controller tests: a system built as the program entry builds it, on the
// stepped tick, with the persistence manager on a data root that holds the shipped class
// catalogue and the machine controller's stored objects, the bus manager and the machine
// controller (the system's mode master); a scripted drive that answers the start blocks of the
// mode controller; a journal of the mode answers; and senders of mode requests on a worker.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ClassRegistrations.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/MACI/ModeStepMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "machine/MAC/CMachineControllerMGR.h"
#include "machine/MAC/CModeController.h"
#include "machine/MAC/TraceChannel.h"
#include "machine/VFM/CKeyCodeMap.h"
#include "machine/VFM/TraceChannel.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MessagingTesting.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "serialisation/SERI/IFileContainer.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "support/FileAccessTesting.h"
#include "support/StartupObjects.h"
#include "support/TraceLineCollector.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/TraceChannel.h"

namespace machine_testing {

using namespace std::chrono_literals;
using messaging_testing::Worker;
using testing_support::eventually;

// What the mode controller answered and announced, in order: "changed 2,1", "notset 9,170",
// "prepare 3,0".
class ModeJournal : public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver,
                    public MACI::CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetReceiver,
                    public MACI::CMsgMACPrepareModeChange::CMsgMACPrepareModeChangeReceiver {
public:
    void receive(const MACI::CMsgMACSystemModeChanged& m) override { add("changed", m.getRunMode(), m.getSubMode()); }
    void receive(const MACI::CMsgMACRequestedSystemModeNotSet& m) override
    {
        add("notset", m.getRunMode(), m.getSubMode());
    }
    void receive(const MACI::CMsgMACPrepareModeChange& m) override { add("prepare", m.getRunMode(), m.getSubMode()); }

    // Waits until the journal holds this many entries more than `from`; the new ones.
    std::vector<std::string> waitForMore(std::size_t from, std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 10s, [&] { return m_entries.size() >= from + count; });
        return std::vector<std::string>(m_entries.begin() + static_cast<std::ptrdiff_t>(std::min(from, m_entries.size())),
                                        m_entries.end());
    }
    std::size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    void add(const char* what, std::int32_t runMode, std::int32_t subMode)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(std::string(what) + " " + std::to_string(runMode) + "," + std::to_string(subMode));
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

// Every announcement of the ids it listens to ("431=345141"), the calibration steps
// ("calibrate 0", "calibrate 1") and the mode announcements ("changed 0,0"), in order.
class AnnouncementJournal : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                     public MACI::CMsgMACSystemDoCalibrate::CMsgMACSystemDoCalibrateReceiver,
                     public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver {
public:
    explicit AnnouncementJournal(std::vector<std::int32_t> ids)
    {
        for (std::int32_t id : ids) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
    void receive(const PARI::CMsgPARParameterChanged& message) override
    {
        const PARI::CVariant* value = message.getParameter()->getValue(PARI::CParameter::Temp, true);
        std::string text;
        if (value != nullptr && value->isString()) {
            text = value->getString();
        } else if (value != nullptr && value->isScalar()) {
            text = std::to_string(value->getLong());
        } else {
            text = "none";
        }
        add(std::to_string(message.getParameterId()) + "=" + text);
    }
    void receive(const MACI::CMsgMACSystemDoCalibrate& message) override
    {
        add(std::string("calibrate ") + (message.getPostCalibrate() ? "1" : "0"));
    }
    void receive(const MACI::CMsgMACSystemModeChanged& message) override
    {
        add("changed " + std::to_string(message.getRunMode()) + "," + std::to_string(message.getSubMode()));
    }
    std::vector<std::string> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// The drive's answer to the start blocks: State 1 while the motor runs, else 0; with hold set
// it keeps the answer until answer() is called.
class ScriptedDrive : public UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver,
                      public UMSI::CMsgUMSDisableStartResult::CMsgUMSDisableStartResultSender {
public:
    void receive(const UMSI::CMsgUMSDisableStart& message) override
    {
        if (!message.getSet()) return;
        ++disables;
        m_pending = static_cast<std::int32_t>(message.getSession());
        if (!hold) answer(running ? 1 : 0);
    }
    // On the drive's thread.
    void answer(std::int32_t state)
    {
        send(state, m_pending);
    }

    std::atomic<bool> running{false};
    std::atomic<bool> hold{false};
    std::atomic<int> disables{0};

private:
    std::int32_t m_pending = 0;
};

// Keeps the tokens of the steps the machine controller hands out until released.
class TokenHolder : public MACI::CMsgMACPrepareModeChange::CMsgMACPrepareModeChangeReceiver,
                    public MACI::CMsgMACSystemDoCalibrate::CMsgMACSystemDoCalibrateReceiver {
public:
    void receive(const MACI::CMsgMACPrepareModeChange& message) override
    {
        if (holdPrepare) m_tokens.push_back(message.getToken());
    }
    void receive(const MACI::CMsgMACSystemDoCalibrate& message) override
    {
        if (holdCalibrate && !message.getPostCalibrate()) m_tokens.push_back(message.getToken());
        if (!message.getPostCalibrate()) calibrateSeen = true;
    }
    // On the holder's thread.
    void release() { m_tokens.clear(); }

    std::atomic<bool> holdPrepare{false};
    std::atomic<bool> holdCalibrate{false};
    std::atomic<bool> calibrateSeen{false};

private:
    std::vector<SYMI::CConfirmationTokenPtr> m_tokens;
};

// The senders of mode requests, as a package or a script would send them.
struct ModeRequests {
    MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender change;
    MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeSender previous;
    MACI::CMsgMACLockSystemMode::CMsgMACLockSystemModeSender lock;
    MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeSender unlockAndPrevious;
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender parameters;
};

// The system on the stepped tick. start() builds it with the persistence manager, the bus and
// (unless asked otherwise) the machine controller, and returns once the first mode is set (or,
// without a machine controller, once the system waits for a mode master).
class MachineSystemTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        TCSI::setTraceController(&lines);
        MAC::traceChannel().setLevel(TCSI::Level::Info);
        VFM::traceChannel().setLevel(TCSI::Level::Info);
        SYM::traceChannel().setLevel(TCSI::Level::Info);
        FSAWin32::CZipFileContainer::registerContainerType();
        MAIN::registerClasses();
        testing_support::copyStartupObjects(root);
        resetClassState();
        tst = worker("TST");
    }
    void TearDown() override
    {
        if (m_entry.joinable()) endSystem();
        stopClock();
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        if (m_ownsPoints) IOPMgr::CIOPointMGR::destroy();
        MessagingTest::TearDown();
        // After the handlers made on workers, which use its entries, as the program entry does.
        VFM::CKeyCodeMap::destroyInstance();
        resetClassState();
        MAC::traceChannel().resetLevel();
        VFM::traceChannel().resetLevel();
        SYM::traceChannel().resetLevel();
        TCSI::setTraceController(nullptr);
    }
    static void resetClassState()
    {
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        MAC::CModeController::resetLastStitchRegulatorSubMode();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        UMSI::CMsgUMSDisableStart::resetDisabling();
    }

    // The I/O-point manager for the points a test registers (made before the system starts).
    IOPI::IIOPointMGR& points()
    {
        if (!m_ownsPoints) {
            IOPMgr::CIOPointMGR::create();
            m_ownsPoints = true;
        }
        return *IOPI::IIOPointMGR::getInstance();
    }

    // Managers of a test, made before the system starts.
    virtual void addManagers() {}
    template <class Manager, class Interface = Manager>
    Manager* add(void (*setter)(Interface*))
    {
        auto* manager = new Manager;
        manager->registerWithThreadMgr();
        setter(manager);
        return manager;
    }

    // Returns at once with waitForMode false.
    void start(bool withMachineController = true, bool waitForMode = true)
    {
        SYM::CSystemMGR::create();
        add<PLA::CPersistenceMGR, PLAI::IPersistenceMGR>(&PLAI::IPersistenceMGR::registerSubSystem);
        bus = add<MSB::CMsgBusMGR, MSBI::IMsgBusMGR>(&MSBI::IMsgBusMGR::setInstance);
        if (withMachineController) {
            machine = add<MAC::CMachineControllerMGR, MACI::IMachineControllerMGR>(&MACI::IMachineControllerMGR::setInstance);
            mac = Worker{machine->THMI::IThreadOwner::getThread(),
                         &make<thread_manager_testing::OnThread>(machine->THMI::IThreadOwner::getThread())};
        }
        addManagers();
        // Without the machine controller nobody else switches messaging on.
        if (!withMachineController) MSGI::IMsgChannel::startMessaging();
        OXF::start(true, 0);
        m_entry = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            m_ended = true;
        });
        if (withMachineController && runClockToFirstMode) startClock();
        if (!waitForMode) return;
        if (!withMachineController) {
            ASSERT_TRUE(lines.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
            return;
        }
        ASSERT_TRUE(eventually([&] { return currentMode() != std::pair{9, 170}; })) << traceText();
    }
    // Ends the system (unless it has ended) and waits for "Bye" and the pause after it.
    // Ends the system, stepping the time while it ends; with a condition, the time stands
    // until the condition holds.
    void endSystem(const std::function<bool()>& beforeStepping = nullptr)
    {
        stopClock();
        if (!m_ended.load()) SYM::CSystemMGR::requestTermination();
        if (beforeStepping) {
            EXPECT_TRUE(eventually(beforeStepping)) << traceText();
        }
        EXPECT_TRUE(eventually([&] {
            step(10);
            return m_ended.load();
        }));
        m_entry.join();
    }
    // Sends the bus message and waits until the bus has handed it to its handlers.
    void sendOnBus(MSBI::IMsg* message)
    {
        bus->getMsgBus()->send(message);
        if (!m_busRunner) m_busRunner = &make<thread_manager_testing::OnThread>(bus->getThread());
        ASSERT_TRUE(m_busRunner->run([] {}));
    }
    bool ended() const { return m_ended.load(); }

    static std::pair<std::int32_t, std::int32_t> currentMode()
    {
        std::int32_t runMode = 0;
        std::int32_t subMode = 0;
        MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
        return {runMode, subMode};
    }
    // Every trace line as "CHANNEL level text".
    std::string traceText()
    {
        std::string text;
        for (const auto& line : lines.lines()) text += std::to_string(line.level) + " " + line.text + "\n";
        return text;
    }
    // Whether a line of the channel begins with the text (without waiting).
    bool hasLine(const char* channel, const std::string& text)
    {
        for (const std::string& line : lines.texts(channel)) {
            if (line.rfind(text, 0) == 0) return true;
        }
        return false;
    }
    int countLines(const char* channel, const std::string& text)
    {
        int count = 0;
        for (const std::string& line : lines.texts(channel)) count += line.rfind(text, 0) == 0 ? 1 : 0;
        return count;
    }

    // The start-up waits for the welcome screen on the stepped tick: unless a test steps time
    // itself, a clock moves it on until the first mode is set.
    bool runClockToFirstMode = true;
    testing_support::TraceLineCollector lines;
    Worker tst;
    Worker mac{};
    MAC::CMachineControllerMGR* machine = nullptr;  // deleted by its runner at the end
    MSB::CMsgBusMGR* bus = nullptr;

private:
    void startClock()
    {
        m_clock = std::thread([this] {
            while (!m_stopClock.load() && !m_ended.load() && currentMode() == std::pair{9, 170}) {
                step(1);
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void stopClock()
    {
        m_stopClock = true;
        if (m_clock.joinable()) m_clock.join();
    }

    std::thread m_entry;
    std::thread m_clock;
    std::atomic<bool> m_stopClock{false};
    std::atomic<bool> m_ended{false};
    bool m_ownsPoints = false;
    thread_manager_testing::OnThread* m_busRunner = nullptr;
};

}  // namespace machine_testing

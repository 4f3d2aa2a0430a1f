// The machine observer: the machine controller's counter of the machine's life. It counts one
// stitch per pass of the main shaft into the window "MAC_Stitchcounter", minutes of power-on
// time and of working time (motor running), by the run mode they happen in (CStitchCounters),
// keeps them in the EEPROM's stitch-counter record, publishes them as parameters (468 to 477,
// 490, 491; 513 every minute), and takes the service screens' change requests (252 and 254
// with 0 reset the maintenance and lubrication references; 468, 471 to 473, 475 to 477 set
// figures). Its stored configuration "MAC_CMachineObserver" says whether a power-down stores.
//
//   ROOT ─┬─ Working ─┬─ stopped ──motor start──▶ running ──motor stop──▶ stopped / storeCounters
//         │           ├─ state_storeCounters (50 ms after a store)
//         │           └─ state_powerdown
//         └─ Deinitialized
//
// Standing, it stores every seventh minute; running, it neither stores nor publishes until the
// motor stops, and a stop after an unsaved minute stores at once. The end of the system stores
// too (unless a power-down has ended the counting), so no counts are lost at a normal end.
//
// The statechart, the drive states and the change requests run on the machine controller's
// thread; the window notices are handled at once on the drive's thread. The statechart's
// stores take the counters as they are and leave the writing to the counter store's worker,
// in their order. A change request publishes once its store is written (unless a later store
// is still on its way, which publishes then), so what is announced is stored; the end of the
// system lets its token go once its store is written.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "machine/MAC/CCounterStore.h"
#include "machine/MAC/CStitchCounters.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/PDOI/IPowerDownCB.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PDOI {
class IPowerDownObserver;
}

namespace MAC {

class CMachineObserver : public OXF::OMTableReactive<CMachineObserver>,
                         public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver,
                         public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    class CConfiguration : public SERI::IComplexType {
    public:
        static constexpr const char* kClassName = "MAC_CMachineObserver";

        const char* getName() const override { return kClassName; }
        std::uint16_t getObjectId() const override { return m_objectId; }
        void setObjectId(std::uint16_t id) override { m_objectId = id; }
        void serialize(SERI::ISerContext& context) override;

        bool storeCountersAtPowerdown = true;

    private:
        std::uint16_t m_objectId = 1;
    };

    enum State { ROOT, Working, stopped, running, state_storeCounters, state_powerdown, Deinitialized, stateCount };

    static constexpr const char* kWindowName = "MAC_Stitchcounter";
    static constexpr std::int32_t kMinuteMs = 60000;
    static constexpr std::int32_t kStoreMs = 50;
    static constexpr std::int32_t kPowerDownPriority = 5;
    // Unsaved minutes after which a standing machine stores.
    static constexpr std::int32_t kStoreAfterMinutes = 6;

    // On the machine controller's thread (null is a failed check).
    explicit CMachineObserver(OXF::OMThread* thread);
    ~CMachineObserver() override;

    // Records the power-down manager as used; true.
    bool resolveRelations();
    // Loads the configuration, then reads the counters from the EEPROM and publishes them; the
    // answer is true with an EEPROM device, else whether the configuration loaded.
    bool readConfiguration();
    // Starts the behaviour (a failed start fails the token), watches the window and registers
    // for the power-down.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    // The token is let go once the observer has stored and stopped counting.
    void prepareTerminate(const SYMI::CConfirmationTokenPtr& token);
    // The run mode entered last selects the record that counts.
    void setRunMode(std::int32_t runMode) { m_counters.setRunMode(runMode); }

    // Writes the counters to the EEPROM now, from any thread (with the backup copy unless
    // asked otherwise), after the stores queued before; false without an EEPROM device or when
    // the write failed.
    bool storeCounters(bool withBackup = true);
    // Returns once the stores queued so far are written.
    void awaitStores() { m_store.awaitWrites(); }

    const CConfiguration& getConfiguration() const { return m_configuration; }
    const CStitchCounters& getCounters() const { return m_counters; }
    std::int32_t getUnsavedMinutes() const { return m_unsavedMinutes; }

    void receive(const UMSI::CMsgUMSPositionWindowReached& message) override;
    void receive(const UMSI::CMsgUMSDriveState& message) override;
    void receive(const PARI::CMsgPARChangeParameter& message) override;

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    // The power-down callback: queues the power-down to the observer.
    class CPowerDownCB : public PDOI::IPowerDownCB {
    public:
        explicit CPowerDownCB(CMachineObserver& owner) : m_owner(owner) {}
        std::uint32_t getPriority() override { return kPowerDownPriority; }
        OXF::OMThread* getThread() override { return m_owner.OMReactive::getThread(); }
        void onPowerDown() override;

    private:
        CMachineObserver& m_owner;
    };

    struct CChart;

    // Queues a store of the counters as they are now; the token goes once it is written.
    void queueStore(bool withBackup, SYMI::CConfirmationTokenPtr token = {});
    // Queues a store with backup that publishes once it is written.
    void queueStoreAndPublish();
    void minuteTick();
    void publish();
    void publishFreeSpace();
    void publishLong(std::int32_t id, std::int32_t value);
    bool countFits(std::int32_t id, std::int32_t value) const;
    void applyChangeRequest(std::int32_t id, std::int32_t value);
    // The power-down observer, or null without a power-down manager (a manager without one is
    // a failed check when it must exist).
    static PDOI::IPowerDownObserver* powerDownObserver(bool mustExist);
    void leavePowerDown(bool mustExist);

    // The statechart's actions and guards.
    void startMinute();
    void cancelOwnTimeout();
    void storeAndClearUnsaved();
    void startStoreWait();
    void storeAtPowerDown();
    void stopObserving();
    void storeAtEnd();
    void countUnsavedMinute() { ++m_unsavedMinutes; }
    void markRunning() { m_running = true; }
    void markStopped() { m_running = false; }
    bool isNotPoweredDown() const { return !isIn(state_powerdown); }
    bool isLatestStore() const;
    bool isStoreDue() const { return m_unsavedMinutes >= kStoreAfterMinutes; }
    bool hasUnsavedMinutes() const { return m_unsavedMinutes > 0; }
    bool isRunning() const { return m_running; }

    CConfiguration m_configuration;
    CStitchCounters m_counters;
    CPowerDownCB m_powerDown{*this};
    bool m_running = false;
    bool m_started = false;
    bool m_registeredPowerDown = false;
    std::int32_t m_unsavedMinutes = 0;
    // The stores queued from the statechart so far.
    std::uint64_t m_storesQueued = 0;
    OXF::IOxfTimeout* m_timeout = nullptr;
    // Last: it writes what is queued before the rest goes.
    CCounterStore m_store;
};

}  // namespace MAC

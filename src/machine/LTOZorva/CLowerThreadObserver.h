// Estimates the thread left on the bobbin: it counts stitches as entries of the shaft into the
// trigger "LTO_ObservingTrigger", turns every 501 stitches and the stitches of every run (at
// each stop of the main drive, followed by a save request) into consumed thread from the
// stitch length (25.4 / KMT_SPI mm plus 0.36 mm a stitch), keeps the remaining length in
// QEL_LOWER_BOBBIN_THREAD_REMAINING (yards), publishes the fill level as a change of
// QEL_LOWER_BOBBIN_FILL_LEVEL and reports the condition items LowerThreadInserted (36, not
// fulfilled when the estimate reaches 0 with the monitor QEL_LOWER_THREAD_MONITOR_IS_ON on)
// and LowerThreadNotInserted (37). It runs on the thread "LTO" and reads the parameters'
// last published values.
//
//   Working {Locked --operational--> Operational {Activated {MotorStopped <-> MotorRunning}}}
//   --deinit--> Deinitialized
#pragma once

#include <cstdint>
#include <memory>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableReactive.h"
#include "interfaces/LTOI/ILowerThreadObserverMGR.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace LTOZorva {

class CLowerThreadObserver : public SERI::IComplexType,
                             public LTOI::ILowerThreadObserver,
                             public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                             public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                             public OXF::OMTableReactive<CLowerThreadObserver, TCSI::CObservableReactive>,
                             public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                             public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender,
                             public CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledReceiver,
                             public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver,
                             public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender,
                             public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                             public USSI::CMsgUSSSet::CMsgUSSSetReceiver {
public:
    static constexpr const char* kTypeName = "LowerThreadObserver";
    static constexpr const char* kTrigger = "LTO_ObservingTrigger";
    static constexpr std::int32_t kMonitorId = 89;
    static constexpr std::int32_t kFillLevelId = 337;
    static constexpr std::int32_t kStitchesPerInchId = 646;
    static constexpr std::int32_t kRemainingId = 647;
    static constexpr std::int32_t kFullBobbinId = 648;
    static constexpr std::int32_t kInsertedItem = 36;
    static constexpr std::int32_t kNotInsertedItem = 37;
    static constexpr std::int32_t kStitchesPerUpdate = 500;
    enum State { kRoot, kWorking, kLocked, kOperational, kActivated, kMotorStopped, kMotorRunning, kDeinitialized };

    // On its thread (none is a failed check); the statechart is not started.
    explicit CLowerThreadObserver(OXF::OMThread* thread);
    ~CLowerThreadObserver() override;

    void initialize(SYMI::CConfirmationTokenPtr token);
    // Queued to the observer; the step is confirmed once the observer has taken the event.
    void enterOperational(SYMI::CConfirmationTokenPtr token);
    void enterLocked(SYMI::CConfirmationTokenPtr token);
    void deInit(SYMI::CConfirmationTokenPtr token);
    void consumeStitches(std::int32_t count);
    void observeTrigger(bool on);
    std::int32_t getStitchCounter() const { return m_stitchCounter; }

    void observe() override {}

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const PARI::CMsgPARChangeParameter& message) override;
    void receive(const CCVI::CMsgCCVConditionItemUserCancelled& message) override;
    void receive(const UMSI::CMsgUMSPositionWindowReached& message) override;
    void receive(const USSI::CMsgUSSSet& message) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext&) override {}
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void queue(OXF::IOxfEvent* event);
    void reportItem(std::int32_t item, bool fulfilled);
    void onFillLevelChanged();

    // The statechart's entry and exit actions.
    void reportInserted();
    void startObserving() { observeTrigger(true); }
    void stopObserving() { observeTrigger(false); }
    // The stitches counted since the last update, then a save request.
    void consumeCountedAndSave();

    std::int32_t m_stitchCounter = 0;
    std::uint16_t m_objectId = 1;
};

}  // namespace LTOZorva

// Detects a blocked main shaft while the position controller drives it toward a window: it
// samples "diSpeed2" every "WaitTimeMs" and, when the shaft has stood still for
// "WaitBlockingMs" from the first sample that saw it stand, raises CQEL_MainDriveBlocked
// ("No Position Change"), reports the condition item MainDriveUnblocked (38) not fulfilled
// and traces "Main Motor Blocked: No Position Change". One sample that sees the shaft turn
// clears the suspicion. A user's cancel of item 38 reports it fulfilled again. Stored as
// "UMS_CBlockingController", nested in the position controller's configuration.
#pragma once

#include <cstdint>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "framework/OXF/OMTableReactive.h"
#include "machine/UMS/CStepReactive.h"
#include "serialisation/SERI/IComplexType.h"

namespace IOPI {
class IDigitalInput;
}

namespace UMS {

class CBlockingController : public OXF::OMTableReactive<CBlockingController, CStepReactive>,
                            public SERI::IComplexType,
                            public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender,
                            public CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledReceiver {
public:
    static constexpr const char* kTypeName = "UMS_CBlockingController";
    static constexpr std::int32_t kUnblockedItem = 38;
    enum State { kRoot, kStart, kMeasure, kBlocking, kBlockMeasure };
    enum Event : std::int16_t {
        toBlocking = 31000, toNoBlocking = 31001, toStartMeasure = 31002, toStopMeasure = 31003, toThrowException = 31004
    };

    // On its thread; the statechart is not started.
    explicit CBlockingController(OXF::OMThread* thread);
    ~CBlockingController() override;

    // Measures when "diSpeed2" exists and can be taken into use.
    void startMeasure();
    void stopMeasure();
    void notifyLastRotation() {}
    void raiseBlocked();
    bool isStandingStill();
    std::int32_t getWaitTimeMs() const { return m_waitTimeMs; }
    std::uint32_t getWaitBlockingMs() const { return m_waitBlockingMs; }

    void receive(const CCVI::CMsgCCVConditionItemUserCancelled& message) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    // MainDriveUnblocked, never needing the user's confirmation.
    void reportItem(bool fulfilled);
    // The timeouts of the statechart's states.
    void scheduleSample();
    void scheduleBlockingLimit();
    void scheduleBlockedSample();
    void cancelStateTimeout();
    void cancelSample();

    std::int32_t m_waitTimeMs = 1000;
    std::uint32_t m_waitBlockingMs = 5000;
    std::uint16_t m_objectId = 1;
    IOPI::IDigitalInput* m_speedInput = nullptr;
    // Shared by measure (its sample) and blocking (its limit).
    OXF::IOxfTimeout* m_timeout = nullptr;
    OXF::IOxfTimeout* m_sampleTimeout = nullptr;
};

}  // namespace UMS

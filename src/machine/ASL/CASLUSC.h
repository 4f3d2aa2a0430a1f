// The stitch regulation's link to the run control, on the manager's thread. On every new
// sub-mode, and on a mode that needs another run control than the one it holds, it releases
// the run control it made and makes the one of the mode: the stitch-regulator run control for
// "StitchRegulatorKMTSewing" (6), the sewing run control for "StitchRegulatorFreeHand" (5),
// "TestStartStopUnit" (82) and Sewing/Default, none otherwise; both condition sets of a new
// run control are "SWC_KMTMode". It scales the thread tension for
// the stitch regulator (QEL_THREAD_TENSION = SEW_THREAD_TENSION x 0.5 for KMT_SPI 1, x 0.75 for
// 2). The display's stop of the run control (virtual function 34) stops the run control, and
// while the upper-shaft security is active the link waits 2000 ms for it to report itself
// deactivated; otherwise it drops the safety circuit itself, with an Error trace.
//
// States: idle, stopping.
#pragma once

#include <cstdint>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "machine/ASL/CAutomaticStitchLengthMGR.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace USCI {
class IUpperShaftControl;
}

namespace ASL {

class CAutomaticStitchLengthMGR::CASLUSC : public OXF::OMTableReactive<CAutomaticStitchLengthMGR::CASLUSC>,
                                           public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                           public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                           public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver,
                                           public USSI::CMsgUSSSet::CMsgUSSSetSender,
                                           public USSI::CMsgUSSSet::CMsgUSSSetReceiver {
public:
    static constexpr std::int32_t kSewThreadTension = 14;
    static constexpr std::int32_t kKmtSpi = 646;
    static constexpr std::int32_t kQelThreadTension = 300;
    static constexpr std::int32_t kStopRunControl = 34;
    static constexpr std::int32_t kStopWatchMs = 2000;
    static constexpr const char* kConditionSet = "SWC_KMTMode";
    static constexpr std::int32_t kNoControl = -1;

    enum State { kRoot, kIdle, kStopping };

    // On that worker thread, which must be the calling one; starts at once in idle.
    explicit CASLUSC(OXF::OMThread* thread);
    ~CASLUSC() override;

    void switchUpperShaftControl(std::int32_t runMode, std::int32_t subMode);
    USCI::IUpperShaftControl* getControl() const { return m_control; }
    std::int32_t getCurrentSubMode() const { return m_currentSubMode; }
    bool isIn(State state) const { return OMTableReactive::isIn(state); }

    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const VFMI::CMsgVFMVirtualFunction& message) override;
    void receive(const USSI::CMsgUSSSet& message) override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    // The run-control type the mode needs, kNoControl for none.
    static std::int32_t controlTypeOf(std::int32_t runMode, std::int32_t subMode);

    // The entry and exit actions, guards and actions of the rows.
    bool isSecurityActive() const { return USSI::CMsgUSSSet::getLastActivate(); }
    void startStopWatch();
    void cancelStopWatch();
    void dropSafetyCircuit();

    OXF::OMThread* const m_thread;
    std::int32_t m_currentSubMode = 1;
    USCI::IUpperShaftControl* m_control = nullptr;
    std::int32_t m_controlType = kNoControl;
    OXF::IOxfTimeout* m_stopWatch = nullptr;
};

}  // namespace ASL

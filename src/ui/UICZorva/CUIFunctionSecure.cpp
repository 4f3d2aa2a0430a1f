/*
 * Runs a small statechart that turns a key press into one or more stitches. The press, the release
 * and the drive's result do no work themselves; they send start, done and stop events, and the
 * chart's rows call the actions. A start leads from kIdle into kOneStitch, whose hold timeout
 * decides between a single stitch and further ones. The ways back to kIdle run through endMotion,
 * which sends the 10 that answers the 9 sent at the start.
 */
#include "ui/UICZorva/CUIFunctionSecure.h"

#include "framework/OXF/OXF.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "ui/UICZorva/CUIMachineFunctions.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

namespace {

constexpr std::int32_t kBlockStarts = 9;
constexpr std::int32_t kRunStopped = 0;
constexpr std::int32_t kAllowStarts = 10;
constexpr const char* kDecelerationWindowUp = "ASL_NeedlePositionUp";
constexpr std::uint32_t kDecelerationSpeed = 100;

}  // namespace

// In every transition the source is left first (oneStitch's exit cancels its timeout), then
// the row's actions run, then the target is entered.
struct CUIFunctionSecure::CChart : OXF::OMChartOf<CUIFunctionSecure, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kIdle,             kRoot},
        {kOneStitch,        kRoot},
        {kTurning,          kOneStitch},
        {kTurned,           kOneStitch},
        {kSecuringStitches, kRoot},
        {kFunctionReleased, kRoot},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state           entry                     exit
        {kOneStitch,        &S::scheduleHold,         &S::cancelHold},
        {kTurning,          &S::turnOneStitch,        {}},
        {kTurned,           &S::markFirstStitchDone,  {}},
        {kSecuringStitches, &S::sewFurtherStitches,   {}},
    };
    // The timeout row sits on kOneStitch, so it applies in kTurning and kTurned alike. A release
    // in kTurning has to wait in kFunctionReleased for the done event before the foot goes up,
    // while in kTurned the stitch is over and the run ends at once. kSecuringStitches has no row
    // for the stop event, so letting the key go does not cut the further stitches short.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source          trigger                    guard  actions                   target
        {kIdle,             evUICSecureStart::eventId, {},    &S::blockAndLowerFoot,    kOneStitch},
        {kTurning,          evUICSecureDone::eventId,  {},    {},                       kTurned},
        {kTurning,          evUICSecureStop::eventId,  {},    {},                       kFunctionReleased},
        {kTurned,           evUICSecureStop::eventId,  {},    &S::endWithFootUp,        kIdle},
        {kOneStitch,        &S::m_timeout,             {},    {},                       kSecuringStitches},
        {kSecuringStitches, evUICSecureDone::eventId,  {},    &S::endSecuringStitches,  kIdle},
        {kFunctionReleased, evUICSecureDone::eventId,  {},    &S::endWithFootUp,        kIdle},
    };
};

CUIFunctionSecure::CUIFunctionSecure(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
    startBehavior();
}

CUIFunctionSecure::~CUIFunctionSecure()
{
    cancelTimeout(m_timeout);
}

void CUIFunctionSecure::onPressed(std::int32_t&)
{
    sendOrFail(new evUICSecureStart);
}

void CUIFunctionSecure::onReleased(std::int32_t&)
{
    sendOrFail(new evUICSecureStop);
}

void CUIFunctionSecure::onUMSResult(const UMSI::CMsgUMSResult& result)
{
    // State 0 ends the motion, and so does state -1 unless its reason is 3; any other result
    // leaves the chart waiting.
    if (result.getState() == 0 || (result.getState() == -1 && result.getReason() != 3)) sendOrFail(new evUICSecureDone);
}

bool CUIFunctionSecure::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return OMReactive::onTimeoutDestroyed(timeout);
    // Forgetting the destroyed timeout keeps cancelHold and the destructor from passing a dangling
    // pointer to cancelTimeout.
    m_timeout = nullptr;
    return true;
}

bool CUIFunctionSecure::isNeedleStopUp() const
{
    // Without a readable parameter 260 the needle stop counts as up.
    bool up = true;
    return !readBoolParameter(kNeedleStopIsUp, up) || up;
}

void CUIFunctionSecure::moveStitches(std::uint32_t rotations, bool needleUp)
{
    // A needle-up move decelerates at its own window; a needle-down move takes the top window for
    // that.
    UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender::send(
        needleUp ? m_needleTopWindow : m_needleBottomWindow, m_softStop, std::int32_t{1}, rotations, m_speed,
        std::string(needleUp ? kDecelerationWindowUp : m_needleTopWindow.c_str()), kDecelerationSpeed);
}

void CUIFunctionSecure::blockAndLowerFoot()
{
    MSSI::CMsgMSSResult::CMsgMSSResultSender::send(std::int32_t{0}, kBlockStarts);
    sendBool(kPresserFootIsUp, false);
}

void CUIFunctionSecure::endMotion(bool raiseFoot)
{
    if (raiseFoot) sendBool(kPresserFootIsUp, true);
    MSSI::CMsgMSSResult::CMsgMSSResultSender::send(std::int32_t{0}, kRunStopped);
    MSSI::CMsgMSSResult::CMsgMSSResultSender::send(std::int32_t{0}, kAllowStarts);
}

void CUIFunctionSecure::endWithFootUp()
{
    endMotion(true);
}

// The foot goes up only for a needle-up stop.
void CUIFunctionSecure::endSecuringStitches()
{
    endMotion(isNeedleStopUp());
}

void CUIFunctionSecure::scheduleHold()
{
    // Clears what an earlier press left behind, since sewFurtherStitches needs the flag to speak
    // of the current press.
    m_firstStitchDone = false;
    m_timeout = scheduleTimeout(static_cast<std::int32_t>(m_holdTimeMs), nullptr);
}

void CUIFunctionSecure::cancelHold()
{
    cancelTimeout(m_timeout);
}

// Waits up to 300 ms for the safety circuit; without it the stitch counts as done unmade.
void CUIFunctionSecure::turnOneStitch()
{
    for (int i = 0; i < kSafetyLooks && !USSI::CMsgUSSState::getLastActive(); ++i) OXF::delay(kSafetyLookMs);
    if (USSI::CMsgUSSState::getLastActive()) {
        moveStitches(1, true);
        return;
    }
    // The chart needs a done event to leave kTurning; without one a release would stay in
    // kFunctionReleased with the foot down and starts blocked.
    sendOrFail(new evUICSecureDone);
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "CUIFunctionSecure: could not acquire safety circuit. USSState is still deactivated");
}

void CUIFunctionSecure::markFirstStitchDone()
{
    m_firstStitchDone = true;
}

void CUIFunctionSecure::sewFurtherStitches()
{
    std::int32_t amount = 0;
    // The first stitch counts towards the amount: 4 asks for 3 more rotations, 1 for none.
    if (readLongParameter(kSecuringStitchAmount, amount) && amount - 1 > 0) {
        moveStitches(static_cast<std::uint32_t>(amount - 1), isNeedleStopUp());
    } else if (m_firstStitchDone) {
        // No further stitches: ends at once; otherwise the first stitch's result ends it.
        sendOrFail(new evUICSecureDone);
    }
}

}  // namespace UICZorva

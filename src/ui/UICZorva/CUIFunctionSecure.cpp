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

CUIFunctionSecure::CUIFunctionSecure(OXF::OMThread* thread)
    : OMReactive(thread),
      m_states(*this, {{kRoot, -1, true},
                       {kIdle, kRoot, false},
                       {kOneStitch, kRoot, true},
                       {kTurning, kOneStitch, false},
                       {kTurned, kOneStitch, false},
                       {kSecuringStitches, kRoot, false},
                       {kFunctionReleased, kRoot, false}})
{
    setRootState(&m_states.root());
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
    if (result.getState() == 0 || (result.getState() == -1 && result.getReason() != 3)) sendOrFail(new evUICSecureDone);
}

bool CUIFunctionSecure::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_timeout = nullptr;
    return true;
}

bool CUIFunctionSecure::isNeedleStopUp() const
{
    bool up = true;
    return !readBoolParameter(kNeedleStopIsUp, up) || up;
}

void CUIFunctionSecure::endMotion(bool raiseFoot)
{
    if (raiseFoot) sendBool(kPresserFootIsUp, true);
    MSSI::CMsgMSSResult::CMsgMSSResultSender::send(std::int32_t{0}, kRunStopped);
    MSSI::CMsgMSSResult::CMsgMSSResultSender::send(std::int32_t{0}, kAllowStarts);
}

void CUIFunctionSecure::moveStitches(std::uint32_t rotations, bool needleUp)
{
    UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender::send(
        needleUp ? m_needleTopWindow : m_needleBottomWindow, m_softStop, std::int32_t{1}, rotations, m_speed,
        std::string(needleUp ? kDecelerationWindowUp : m_needleTopWindow.c_str()), kDecelerationSpeed);
}

void CUIFunctionSecure::entryAction(int state)
{
    switch (state) {
    case kOneStitch:
        m_firstStitchDone = false;
        m_timeout = scheduleTimeout(static_cast<std::int32_t>(m_holdTimeMs), nullptr);
        break;
    case kTurning:
        for (int i = 0; i < kSafetyLooks && !USSI::CMsgUSSState::getLastActive(); ++i) OXF::delay(kSafetyLookMs);
        if (USSI::CMsgUSSState::getLastActive()) {
            moveStitches(1, true);
        } else {
            sendOrFail(new evUICSecureDone);
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "CUIFunctionSecure: could not acquire safety circuit. USSState is still deactivated");
        }
        break;
    case kTurned: m_firstStitchDone = true; break;
    case kSecuringStitches: {
        std::int32_t amount = 0;
        if (readLongParameter(kSecuringStitchAmount, amount) && amount - 1 > 0) {
            moveStitches(static_cast<std::uint32_t>(amount - 1), isNeedleStopUp());
        } else if (m_firstStitchDone) {
            // No further stitches: ends at once; otherwise the first stitch's result ends it.
            sendOrFail(new evUICSecureDone);
        }
        break;
    }
    default: break;
    }
}

void CUIFunctionSecure::exitAction(int state)
{
    if (state == kOneStitch) cancelTimeout(m_timeout);
}

int CUIFunctionSecure::defaultTransition(int state)
{
    if (state == kRoot) return m_states.state(kIdle).enterDefault();
    if (state == kOneStitch) return m_states.state(kTurning).enterDefault();
    return 0;
}

int CUIFunctionSecure::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event == nullptr) return 0;
    const bool start = event->isTypeOf(evUICSecureStart::eventId);
    const bool done = event->isTypeOf(evUICSecureDone::eventId);
    const bool stop = event->isTypeOf(evUICSecureStop::eventId);
    switch (state) {
    case kIdle:
        if (!start) return 0;
        return m_states.transit(kIdle, kOneStitch, [&] {
            MSSI::CMsgMSSResult::CMsgMSSResultSender::send(std::int32_t{0}, kBlockStarts);
            sendBool(kPresserFootIsUp, false);
        });
    case kTurning:
        if (done) return m_states.transit(kTurning, kTurned);
        if (stop) return m_states.transit(kOneStitch, kFunctionReleased);
        return 0;
    case kTurned:
        if (stop) return m_states.transit(kOneStitch, kIdle, [&] { endMotion(true); });
        return 0;
    case kOneStitch:
        if (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_timeout) {
            return m_states.transit(kOneStitch, kSecuringStitches);
        }
        return 0;
    case kSecuringStitches:
        if (done) return m_states.transit(kSecuringStitches, kIdle, [&] { endMotion(isNeedleStopUp()); });
        return 0;
    case kFunctionReleased:
        if (done) return m_states.transit(kFunctionReleased, kIdle, [&] { endMotion(true); });
        return 0;
    default: return 0;
    }
}

}  // namespace UICZorva

/*
 * Translates key presses and releases into virtual-function codes and parameter changes. The cut,
 * foot and half-stitch functions keep no state and send at once. The speed and start/stop
 * functions also live on timer ticks: one re-arms a single-shot timer while the key is held, the
 * other works through a queue of speed limits. Both can write parameter 307 in free-hand mode, and
 * both stop their timer on destruction.
 */
#include "ui/UICZorva/CUIMachineFunctions.h"

#include <algorithm>
#include <limits>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/OXF/OXF.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"

namespace UICZorva {

namespace {

constexpr std::int32_t kHalfStitchPressed = 30;
constexpr std::int32_t kHalfStitchReleased = 31;
constexpr std::int32_t kStartStopPressed = 32;
constexpr std::int32_t kStartStopReleased = 33;
constexpr std::int32_t kCutThreadPressed = 35;
constexpr std::int32_t kCutThreadReleased = 36;
constexpr std::int32_t kToggleFoot = 44;

std::int32_t currentSubMode()
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    return subMode;
}

// Saturates instead of wrapping, so a large product keeps its sign: 3,000,000,000 becomes
// 2,147,483,647.
std::int32_t clampToLong(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void CUIFunctionCutThread::onPressed(std::int32_t&)
{
    send(kCutThreadPressed);
}

void CUIFunctionCutThread::onReleased(std::int32_t&)
{
    send(kCutThreadReleased);
}

void CUIFunctionToggleFootPosition::onPressed(std::int32_t&)
{
    send(kToggleFoot);
}

// One code per press does the toggling, so the release has nothing to send.
void CUIFunctionToggleFootPosition::onReleased(std::int32_t&) {}

void CUIFunctionHalfStitch::onPressed(std::int32_t&)
{
    if (CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kNeedleZPositionTop)) sendBool(kPresserFootIsUp, false);
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender::send(kHalfStitchPressed);
}

void CUIFunctionHalfStitch::onReleased(std::int32_t&)
{
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender::send(kHalfStitchReleased);
}

CUIFunctionRPMPlusMinus::CUIFunctionRPMPlusMinus(std::int32_t step) : m_step(step)
{
    std::int32_t none = 0;
    onReleased(none);
}

CUIFunctionRPMPlusMinus::~CUIFunctionRPMPlusMinus()
{
    stop();
}

void CUIFunctionRPMPlusMinus::onPressed(std::int32_t&)
{
    press();
}

void CUIFunctionRPMPlusMinus::press()
{
    std::int32_t parameter = 0;
    // Starts as true so that an unreadable parameter 102 selects no parameter and nothing is
    // changed.
    bool shotMode = true;
    if (currentSubMode() == kSubModeStitchRegulatorFreeHand) {
        parameter = kSewSpeedLimit;
    } else if (readBoolParameter(kShotModeIsEnabled, shotMode) && !shotMode) {
        parameter = kKmtIdleSpeed;
    }
    if (parameter != 0) sendIncrement(parameter, clampToLong(std::int64_t{m_step} * m_multiplier));
    // Re-arms even when no parameter was selected, so the choice is made afresh at each tick while
    // the key is held.
    stop();
    startOnce(m_repeatDelay);
}

void CUIFunctionRPMPlusMinus::onReleased(std::int32_t&)
{
    stop();
    m_multiplier = 1;
}

void CUIFunctionRPMPlusMinus::receive(const MSGI::CMsgTimer&)
{
    // With a step of 10 the increments are 10 at the press, 20 after 250 ms and 30 after 500 ms;
    // the release sets the multiplier back to 1.
    if (m_multiplier < std::numeric_limits<std::int32_t>::max()) ++m_multiplier;
    press();
}

CUIFunctionStartStopMaindrive::~CUIFunctionStartStopMaindrive()
{
    stop();
}

void CUIFunctionStartStopMaindrive::onPressed(std::int32_t&)
{
    // The queue's last entry is the only record here of the limit from before the ramp, so it is
    // sent before the queue is cleared.
    if (!m_rampValues.empty()) {
        stop();
        sendLong(kSewSpeedLimit, m_rampValues.back());
        m_rampValues.clear();
    }
    // Blocks for up to 200 ms (20 looks of 10 ms); code 32 goes out afterwards even if the circuit
    // is still off.
    for (int i = 0; i < kSafetyLooks && !USSI::CMsgUSSState::getLastActive(); ++i) OXF::delay(kSafetyLookMs);
    std::int32_t limit = 0;
    if (currentSubMode() == kSubModeStitchRegulatorFreeHand && !USSI::CMsgUSSSet::getLastActivate() &&
        readLongParameter(kSewSpeedLimit, limit)) {
        // A limit of 1000 gives 200, 300 and so on to 800, then 1000: eight values, the first sent
        // at once and the last 700 ms later. The 64-bit product cannot overflow.
        for (std::int64_t percent = 20; percent <= 80; percent += 10) {
            m_rampValues.push_back(static_cast<std::int32_t>(std::int64_t{limit} * percent / 100));
        }
        m_rampValues.push_back(limit);
        rampStep();
        startPeriodic(kRampStepMs);
    }
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender::send(kStartStopPressed);
}

void CUIFunctionStartStopMaindrive::onReleased(std::int32_t&)
{
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender::send(kStartStopReleased);
}

void CUIFunctionStartStopMaindrive::receive(const MSGI::CMsgTimer&)
{
    rampStep();
}

void CUIFunctionStartStopMaindrive::rampStep()
{
    if (!m_rampValues.empty()) {
        // The last value is the limit from before the ramp, restored as it was.
        const std::int32_t value = m_rampValues.front();
        // The size is tested before the pop, so 1 marks the final value, which must go out without
        // the minimum.
        sendLong(kSewSpeedLimit, m_rampValues.size() == 1 ? value : std::max(value, kMinimumRampValue));
        m_rampValues.pop_front();
    }
    if (m_rampValues.empty()) stop();
}

}  // namespace UICZorva

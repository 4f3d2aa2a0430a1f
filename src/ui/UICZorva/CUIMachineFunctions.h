// The machine functions of the function table: cut thread, toggle the presser foot, half
// stitch, start/stop the main drive (with the speed-limit ramp after a start in free-hand
// stitch regulation) and speed minus/plus (faster and faster while held). Most turn the press
// and the release into virtual-function codes. Window thread.
#pragma once

#include <cstdint>
#include <deque>

#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICZorva/CUIFunction.h"

namespace UICZorva {

constexpr std::int32_t kSubModeStitchRegulatorFreeHand = 5;
constexpr std::int32_t kPresserFootIsUp = 54;
constexpr std::int32_t kShotModeIsEnabled = 102;
constexpr std::int32_t kSewSpeedLimit = 307;
constexpr std::int32_t kKmtIdleSpeed = 641;

class CUIFunctionCutThread : public CUIFunction, public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender {
public:
    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;
};

class CUIFunctionToggleFootPosition : public CUIFunction,
                                      public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender {
public:
    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;
};

// Lowers the presser foot first when the needle is at its top (condition item 21).
class CUIFunctionHalfStitch : public CUIFunction,
                              public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender,
                              public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::int32_t kNeedleZPositionTop = 21;
    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;
};

// Changes 307 in free-hand mode, else 641 while the shot mode is off; repeats every 250 ms with
// a growing step while held.
class CUIFunctionRPMPlusMinus : public CUIFunction,
                                public MSGI::CMsgTimer::CMsgTimerReceiver,
                                public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::uint32_t kRepeatDelayMs = 250;
    explicit CUIFunctionRPMPlusMinus(std::int32_t step);
    ~CUIFunctionRPMPlusMinus() override;
    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;
    void receive(const MSGI::CMsgTimer& tick) override;

private:
    void press();

    std::uint32_t m_repeatDelay = kRepeatDelayMs;
    std::int32_t m_step;
    std::int32_t m_multiplier = 1;
};

// Sends 32 and 33; a start in free-hand mode ramps 307 from 20 % back to its value in 100 ms
// steps (values below 100 raised to 100). Both the ramp's end and a press during it leave 307
// on the value from before the ramp, unraised.
class CUIFunctionStartStopMaindrive : public CUIFunction,
                                      public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender,
                                      public MSGI::CMsgTimer::CMsgTimerReceiver,
                                      public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::uint32_t kRampStepMs = 100;
    static constexpr std::uint32_t kSafetyLookMs = 10;
    static constexpr int kSafetyLooks = 20;
    static constexpr std::int32_t kMinimumRampValue = 100;

    ~CUIFunctionStartStopMaindrive() override;
    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;
    void receive(const MSGI::CMsgTimer& tick) override;
    bool isRamping() const { return !m_rampValues.empty(); }

private:
    void rampStep();

    std::deque<std::int32_t> m_rampValues;
};

}  // namespace UICZorva

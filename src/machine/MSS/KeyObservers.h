// The key observers of the manual speed sensor, on its thread. A CVFMObserver follows one key
// through its pair of virtual functions (32/33 the start/stop key, 30/31 the kickback key)
// with a key-code handler of its own and tells the sensor of each; a press while the
// upper-shaft security is not active waits until it is, unless the key is released first.
// CChangeNeedleStopPosition sends CMsgMSSToggleStopPosition when the kickback key is held for
// "WaitToggleStopMs" (never with a hold time of 0 or less).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "machine/MSS/CManualSpeedSensor.h"
#include "machine/UMS/CStepReactive.h"
#include "interfaces/VFMI/VirtualFunctionCallbacks.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace VFM {
class CKeyCodeHandler;
}

namespace MSSKZ2 {

class CManualSpeedSensor::CVFMObserver : public OXF::OMTableReactive<CVFMObserver, UMS::CStepReactive>,
                                         public USSI::CMsgUSSState::CMsgUSSStateReceiver,
                                         public VFMI::IStateObserver {
public:
    enum State { kRoot, kIdle, kWaitUss };
    enum Event : std::int16_t { toButtonPressed = 31000, toButtonReleased = 31001, toUSSActivated = 31002 };

    CVFMObserver(std::int32_t pressFunction, std::int32_t releaseFunction, CManualSpeedSensor* sensor, OXF::OMThread* thread);
    ~CVFMObserver() override;

    // Follows the pair with the key-code handler; starts the chart.
    void activate();
    void deactivate();
    bool isActivated() const { return m_activated; }
    VFM::CKeyCodeHandler& getKeyCodeHandler() const { return *m_handler; }

    void onStateEntered(std::uint16_t enterCode) override;
    void onStateLeft(std::uint16_t leaveCode) override;
    void receive(const USSI::CMsgUSSState& state) override;

private:
    struct CChart;

    bool ussActive() const;
    void reportPress();
    void reportRelease();

    std::int32_t m_pressFunction;
    std::int32_t m_releaseFunction;
    bool m_activated = false;
    std::unique_ptr<VFM::CKeyCodeHandler> m_handler;
    CManualSpeedSensor* m_sensor;
};

class CManualSpeedSensor::CChangeNeedleStopPosition : public OXF::OMTableReactive<CChangeNeedleStopPosition, UMS::CStepReactive>,
                                                      public MSSI::CMsgMSSToggleStopPosition::CMsgMSSToggleStopPositionSender,
                                                      public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    enum State { kRoot, kIdle, kPressed };
    enum Event : std::int16_t { toButtonPressed = 31000, toButtonReleased = 31001, toToggleStopPosition = 31002 };

    explicit CChangeNeedleStopPosition(OXF::OMThread* thread);
    ~CChangeNeedleStopPosition() override;

    void setWaitToggleStopMs(std::int32_t ms) { m_holdMs = ms; }
    void press() { raise(toButtonPressed); }
    void release() { raise(toButtonReleased); }
    void onTimer() { raise(toToggleStopPosition); }

    void receive(const MSGI::CMsgTimer& tick) override;

private:
    struct CChart;

    void startHold();
    void stopHold();
    void toggleStopPosition();

    std::int32_t m_holdMs = 2000;
};

}  // namespace MSSKZ2

// The manual speed sensor: turns the foot control, the speed slider and the start/stop and
// kickback keys into the run requests of CMsgMSSSet (0 stop, 1 start by pedal, 2 start by key,
// 3 speed change, 6 kickback, -1 abort) and follows the run control's answers and commands
// (CMsgMSSResult: 4 or 7 start the sensor, 5 stops it, 9 and 10 forbid and allow starts).
// With the foot control unplugged the start/stop key held for "WaitButtonStartMs"
// ("WaitButtonStartEmbMs" in embroidery) starts at the slider speed and a second press stops;
// with it plugged in the pedal starts, regulates and stops, after it has rested for
// "WaitInactiveMs"; kicked back it asks for a kickback or reports "KickBackKeyCode". The
// speed is slider × pedal in percent of their ranges. Stored as "MSS_ManualSpeedSensor".
//
// Configured points that do not exist fail the configuration step with an Error naming the
// point; the hold timer is stopped whenever a state that runs it is left, and a time-out of an
// earlier hold is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "machine/UMS/CStepReactive.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"
#include "ui/UICI/CMsgUICMessageBoxClose.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace MSSKZ2 {

class CManualSpeedSensor : public OXF::OMTableReactive<CManualSpeedSensor, UMS::CStepReactive>,
                           public MSSI::CMsgMSSSet::CMsgMSSSetSender,
                           public MSSI::CMsgMSSResult::CMsgMSSResultReceiver,
                           public SERI::IComplexType,
                           public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender,
                           public UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseSender,
                           public MSGI::CMsgTimer::CMsgTimerReceiver,
                           public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender {
public:
    static constexpr const char* kTypeName = "MSS_ManualSpeedSensor";
    static constexpr const char* kParameterSet = "SRC_CALIBRATION_SSU";
    static constexpr const char* kFootControlBox = "Footcontrol connected";
    static constexpr std::uint32_t kKickbackWaitMs = 150;
    static constexpr std::int32_t kEmbroideryRunMode = 1;

    class CFootControlConnectObserver;
    class CFootControlSensorObserver;
    class CStartStopSensorObserver;
    class CVFMObserver;
    class CChangeNeedleStopPosition;

    enum State {
        kRoot, kInactive, kActive, kStart, kWaitStopConnect, kFootControlDisconnected, kDisconnectedWaitStop,
        kRunDisconnect, kStop, kMoving, kRun, kWaitStop, kKickback, kButtonPressed, kFootControlConnected,
        kWaitNullpass, kWaitConnect, kRunConnect, kRunConnectStop, kIdle, kWaitKickback, kSendKickKeyCode,
        kTestInactive, kIn, kWaitInactive, kRunConnectMoving, kMovingRun, kWaitStopFC, kMovingWaitStop,
        kRunConnectKickback, kButtonPressedNoFunction, kRunConnectButtonPressed, kStateCount
    };
    enum Event : std::int16_t {
        toMSSButtonPress = 31000, toMSSButtonRelease = 31001, toMSSKickbackButton = 31002,
        toMSSKickbackButtonRelease = 31003, toMSSResultAbort = 31004, toMSSResultStart = 31005,
        toMSSResultStop = 31006, toMSSResultStopNozero = 31007, toMSSSliderChange = 31008, toMSSStart = 31009,
        toMSSStop = 31010, toMSS_FC_Connect = 31011, toMSS_FC_Disconnect = 31012, toMSS_FC_Forward = 31013,
        toMSS_FC_Inactive = 31014, toMSS_FC_Kickback = 31015, toMSS_FC_KickbackEnd = 31016,
        toMSS_FC_Undefined = 31017
    };
    // Foot-control range codes.
    enum Range : std::int32_t { kUndefined = -1, kInactiveRange = 0, kKickbackRange = 2, kForward = 3, kPollerStopped = 4 };

    // On its thread; the owned objects come with createComponents.
    explicit CManualSpeedSensor(OXF::OMThread* thread);
    ~CManualSpeedSensor() override;

    bool createComponents();
    // The parameter set, the foot-control observer's and this configuration, then the points;
    // false when one of them is missing.
    bool readConfiguration();
    void initialize(SYMI::CConfirmationTokenPtr token);
    // Ends the input polling (the step waits for it).
    void deInit(SYMI::CConfirmationTokenPtr token);
    void start() {}

    // From the observers, on the sensor's thread.
    void onFootControlConnected(bool connected);
    void onFootControlSensor(std::uint32_t value, std::int32_t range);
    void onSliderChanged(std::uint32_t value);
    void onVirtualFunction(std::int32_t function);

    // speed := slider × pedal × 100 / (Fmax × Smax − Fmin × Smin).
    void computeSpeed();

    std::uint32_t getSpeed() const { return m_speed; }
    std::uint32_t getFootControlValue() const { return m_footControlValue; }
    std::int32_t getLastResultState() const { return m_lastResultState; }
    bool isStartEnabled() const { return m_startEnabled; }
    std::uint32_t getHoldCount() const { return m_hold; }
    CFootControlConnectObserver* getConnectObserver() const { return m_connect.get(); }
    CFootControlSensorObserver* getFootControlObserver() const { return m_footControl.get(); }
    CStartStopSensorObserver* getSliderObserver() const { return m_slider.get(); }
    CVFMObserver* getStartStopKeys() const { return m_startStopKeys.get(); }
    CVFMObserver* getKickbackKeys() const { return m_kickbackKeys.get(); }
    CChangeNeedleStopPosition* getNeedleStopToggle() const { return m_toggle.get(); }

    void receive(const MSSI::CMsgMSSResult& result) override;
    void receive(const MSGI::CMsgTimer& tick) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    int rootTakeEvent() override;

    // The requests; each but the abort keeps its serial number.
    void sendStop();
    void sendStart(std::int32_t code);
    void sendPedalStart() { sendStart(MSSI::eStartFC); }
    void sendKeyStart() { sendStart(MSSI::eStartSU); }
    void sendChange();
    void sendKickback(bool start);
    void sendKickbackStart() { sendKickback(true); }
    void sendKickbackEnd() { sendKickback(false); }
    void sendAbort();
    void keepSerial(std::uint32_t serial);
    // The key hold (the run mode's hold time) or the kickback wait; 0 ms queues the time-out.
    void startHold(std::uint32_t ms);
    void startKeyHold();
    void startKickbackWait() { startHold(kKickbackWaitMs); }
    void stopHold();
    void reportKickbackKey(bool pressed);
    void reportKickbackKeyPressed() { reportKickbackKey(true); }
    void reportKickbackKeyReleased() { reportKickbackKey(false); }
    std::uint32_t pedalMaximum() const;
    std::uint32_t pedalMinimum() const;

    // The statechart's actions and guards.
    void startObservers();
    void stopObservers();
    void startPedal();
    void stopPedal();
    void setPedalToMaximum();
    void startNullPassTimeout();
    void cancelNullPassTimeout();
    void showFootControlBox();
    void closeFootControlBox();
    void clearKickbackReleasedEarly() { m_kickbackReleasedEarly = false; }
    void noteKickbackReleased() { m_kickbackReleasedEarly = true; }
    bool lastResultWasStart() const { return m_lastResultState == 1 || m_lastResultState == 2; }
    bool isPedalAtRest() const { return m_footControlRange == kInactiveRange; }
    bool mayKeyRunWithFootControl() const { return m_buttonWithFootControl && m_startEnabled; }
    bool hasNoKickbackKeyCode() const { return m_kickBackKeyCode == 0; }
    bool wasKickbackReleasedEarly() const { return m_kickbackReleasedEarly; }

    // Configuration.
    std::string m_fcConnectPoint;
    std::string m_footControlPoint;
    std::uint32_t m_waitButtonStartMs = 2000;
    std::uint32_t m_waitButtonStartEmbMs = 200;
    std::uint32_t m_waitInactiveMs = 500;
    std::uint32_t m_pollingRateMs = 200;
    std::uint32_t m_waitToggleStopMs = 2000;
    std::uint32_t m_kickBackKeyCode = 0;
    std::uint16_t m_objectId = 1;

    std::uint32_t m_footControlValue = 0;
    std::int32_t m_footControlRange = 0;
    std::uint32_t m_sliderValue = 0;
    std::uint32_t m_speed = 0;
    std::int32_t m_lastRequestSerial = 0;
    std::int32_t m_lastResultState = 0;
    bool m_startEnabled = true;
    bool m_buttonWithFootControl = false;
    bool m_kickbackReleasedEarly = false;
    std::int32_t m_messageBoxId = 0;
    // The number of the hold that runs now; a time-out of another is stale.
    std::uint32_t m_hold = 0;
    OXF::IOxfTimeout* m_pendingTimeout = nullptr;

    std::unique_ptr<PARI::CPublicParamSetPacker> m_parameterSet;
    std::unique_ptr<CFootControlConnectObserver> m_connect;
    std::unique_ptr<CFootControlSensorObserver> m_footControl;
    std::unique_ptr<CVFMObserver> m_startStopKeys;
    std::unique_ptr<CStartStopSensorObserver> m_slider;
    std::unique_ptr<CVFMObserver> m_kickbackKeys;
    std::unique_ptr<CChangeNeedleStopPosition> m_toggle;
};

}  // namespace MSSKZ2

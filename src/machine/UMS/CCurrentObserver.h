// Watches the main motor's current on "aiMainMotorCurrent": each sample (every 100 ms, every
// 10 ms while CMsgUMSOverCurrentControl asks for it) becomes millivolts and milliamps, with the
// low-speed-low-current limits while the drive reports that range. A single sample above the
// limit starts a warm-up; still above after "WarmUpTimeMs", the drive is blocked:
// CQEL_MainDriveBlocked("Current overflow or Overheat"), MainDriveUnblocked (38) not
// fulfilled and "Main Motor Blocked: Current overflow or Overheat". Every drive start while
// blocked reports it again; the block ends after "CoolDownTimeMs" at or below the limit. The
// mean of the last ten samples is published as QEL_CURRENT (320) when it moves by more than
// 50 mA, and the power evaluator publishes the motor's mechanical power every 2 s as
// SRC_MAIN_MOTOR_POWER (152). Stored as "UMS_CCurrentObserverConfig" with the nested
// "UMS_CPowerEvaluator".
//
// A missing input (a Warning), or one whose maximum is not above 0 (an Error), is not sampled.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableValue.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/DriveObserverMessages.h"
#include "machine/UMS/CStepReactive.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IAnalogInput;
}

namespace UMS {

class CDrive;

class CCurrentObserver : public OXF::OMTableReactive<CCurrentObserver, CStepReactive>,
                         public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver,
                         public SERI::IComplexType,
                         public UMSI::CMsgUMSOverCurrentControl::CMsgUMSOverCurrentControlReceiver,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                         public MSGI::CMsgTimer::CMsgTimerReceiver,
                         public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender {
public:
    static constexpr const char* kTypeName = "UMS_CCurrentObserverConfig";
    static constexpr const char* kInputName = "aiMainMotorCurrent";
    static constexpr const char* kCause = "Current overflow or Overheat";
    static constexpr std::int32_t kCurrentId = 320;
    static constexpr std::int32_t kUnblockedItem = 38;
    static constexpr std::uint32_t kFastMs = 10;
    static constexpr std::uint32_t kNormalMs = 100;
    static constexpr std::int32_t kRingSize = 10;
    static constexpr std::int32_t kPublishStepMA = 50;
    enum State { kRoot, kIdle, kWarmUp, kOverCurrentException, kOverCurrent, kCoolDown };
    enum Event : std::int16_t { toCurrentOk = 31000, toOverCurrent = 31001, toStartDrive = 31002 };

    class CPowerEvaluator;

    // On its thread, the statechart not started; the drive may be null.
    CCurrentObserver(CDrive* drive, OXF::OMThread* thread);
    ~CCurrentObserver() override;

    // Resolve-relations step: the power evaluator, which the configuration loads into.
    bool createPowerEvaluator();
    bool readConfiguration();
    void initialize(SYMI::CConfirmationTokenPtr token);
    // One sample: the statechart's event, the published mean, the power's sample.
    virtual void evaluateCurrent(std::int32_t raw);
    // The exception, the condition item and the trace line.
    void reportBlocked();

    std::int32_t getCurrent() const { return m_current; }
    std::int32_t getPublishedCurrent() const { return m_publishedCurrent; }
    std::uint32_t getSamplingMs() const { return m_samplingMs; }
    CPowerEvaluator* getPowerEvaluator() const { return m_powerEvaluator.get(); }

    void receive(const UMSI::CMsgUMSDriveState& state) override;
    void receive(const UMSI::CMsgUMSOverCurrentControl& control) override;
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

    // mA of a raw value with the offset chosen.
    std::int32_t toMilliAmps(std::int32_t raw, std::int32_t offset, std::int32_t& millivolts) const;
    void startSampling(std::uint32_t ms);
    // The statechart's actions.
    void startWarmUp();
    void cancelWarmUp();
    void startCoolDown();
    void cancelCoolDown();

    // Configuration.
    std::int32_t m_overCurrentFastMA = 5200;
    std::int32_t m_overCurrentSlowMA = 3500;
    std::int32_t m_warmUpTimeMs = 3000;
    std::int32_t m_factorM = -3746;
    std::int32_t m_offsetFastMA = 8802;
    std::int32_t m_offsetSlowMA = 8802;
    std::int32_t m_referenceVoltageMV = 3300;
    std::int32_t m_coolDownTimeMs = 6000;
    std::uint16_t m_objectId = 1;

    std::int32_t m_publishedCurrent = 0;
    std::int32_t m_current = 0;
    std::array<std::int32_t, kRingSize> m_ring{};
    std::int32_t m_writeIndex = 0;
    std::int32_t m_maxRaw = 0;
    std::uint32_t m_samplingMs = kNormalMs;
    TCSI::CObservableLong m_rawObservable;
    TCSI::CObservableLong m_millivoltObservable;
    TCSI::CObservableLong m_currentObservable;
    CDrive* m_drive;
    IOPI::IAnalogInput* m_input = nullptr;
    std::unique_ptr<CPowerEvaluator> m_powerEvaluator;
    OXF::IOxfTimeout* m_warmUpTimeout = nullptr;
    OXF::IOxfTimeout* m_coolDownTimeout = nullptr;
};

// Averages the published current between two evaluations and, every 2 s, publishes the
// mechanical power P = 2 × 3.142 × n / 60 × "GearRatio" × (I − "IdleCurrent") / "ConstantTorque"
// (n the last published QEL_CURRENT_SPEED, I the mean current in A) when it moved by more
// than 0.1 W. Stored as "UMS_CPowerEvaluator".
class CCurrentObserver::CPowerEvaluator : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                                          public SERI::IComplexType,
                                          public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr const char* kTypeName = "UMS_CPowerEvaluator";
    static constexpr std::int32_t kPowerId = 152;
    static constexpr std::int32_t kSpeedId = 158;
    static constexpr std::uint32_t kPeriodMs = 2000;

    CPowerEvaluator();

    void initialize(SYMI::CConfirmationTokenPtr token);
    void start(std::int32_t firstSampleMA);
    void addSample(std::int32_t currentMA);
    void evaluatePower();
    void stop();

    double getLastPower() const { return m_lastPower; }
    double getConstantTorque() const { return m_constantTorque; }
    std::int32_t getSampleCount() const { return m_count; }

    void receive(const MSGI::CMsgTimer& tick) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

private:
    double m_idleCurrent = 0.53;
    double m_constantTorque = 39.2;
    double m_gearRatio = 8.33;
    std::uint16_t m_objectId = 1;
    std::int32_t m_sum = 0;
    std::int32_t m_count = 0;
    double m_lastPower = 0.0;
    TCSI::CObservableFloat m_power;
};

}  // namespace UMS

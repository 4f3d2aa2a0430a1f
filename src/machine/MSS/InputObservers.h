// The three input observers of the manual speed sensor, all on the sensor's thread:
// CFootControlConnectObserver polls the digital input that tells whether a foot control is
// plugged in; CFootControlSensorObserver polls the pedal, sorts each raw value into inactive,
// kickback, forward and undefined ranges, scales the forward range onto the input's range,
// publishes SRC_FOOT_CONTROL_POSITION (141) and holds a press back until the upper-shaft
// security is active; CStartStopSensorObserver polls the slider "aiSsuSlider" through the
// calibration parameters 271 and 272 (dead zones cut off both ends), ignores moves of 3 or
// less and publishes QEL_SSU_SLIDER_POS (156). The foot-control observer's ranges are stored
// as "MSS_FootControlSensorObserver".
//
// An input minimum other than 0 is subtracted once, so no unsigned value wraps: the forward
// scale runs from 0 to the input's maximum less its minimum.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "io/UHDI/IInputPollerCB.h"
#include "machine/MSS/CManualSpeedSensor.h"
#include "machine/UMS/CStepReactive.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IAnalogInput;
class IDigitalInput;
}  // namespace IOPI

namespace UHD {
class CAnalogInputPoller;
class CDigitalInputPoller;
class CInputPoller;
}  // namespace UHD

namespace MSSKZ2 {

// Ends the poller's working life at once, on the calling thread (its owner's).
void endPoller(UHD::CInputPoller* poller);

class CManualSpeedSensor::CFootControlConnectObserver : public UHDI::IInputPollerCB {
public:
    CFootControlConnectObserver(CManualSpeedSensor* sensor, OXF::OMThread* thread);
    ~CFootControlConnectObserver() override;

    // False, with an Error naming it, when there is no digital input of that name.
    bool setInput(const std::string& name);
    void setPollingRate(std::uint32_t ms) { m_pollingRate = ms; }
    void initialize(SYMI::CConfirmationTokenPtr token);
    void start();
    void stop();
    void deInit(SYMI::CConfirmationTokenPtr token);
    bool isConnected() const { return m_connected; }

    void onInputChanged(std::int32_t value) override;

private:
    bool m_connected = false;
    std::uint32_t m_pollingRate = 0;
    OXF::OMThread* m_thread;
    std::unique_ptr<UHD::CDigitalInputPoller> m_poller;
    CManualSpeedSensor* m_sensor;
    IOPI::IDigitalInput* m_input = nullptr;
};

class CManualSpeedSensor::CFootControlSensorObserver : public OXF::OMTableReactive<CFootControlSensorObserver, UMS::CStepReactive>,
                                                       public UHDI::IInputPollerCB,
                                                       public SERI::IComplexType,
                                                       public USSI::CMsgUSSState::CMsgUSSStateReceiver,
                                                       public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    static constexpr const char* kTypeName = "MSS_FootControlSensorObserver";
    static constexpr std::int32_t kPositionId = 141;
    enum State { kRoot, kIdle, kWaitUSS };
    enum Event : std::int16_t { toPressFC = 31000, toReleaseFC = 31001, toUSSActive = 31002 };

    // A value and range of the pedal.
    struct CReading {
        std::uint32_t value;
        std::int32_t range;
    };

    CFootControlSensorObserver(CManualSpeedSensor* sensor, OXF::OMThread* thread);
    ~CFootControlSensorObserver() override;

    // False, with an Error naming it, when there is no analogue input of that name.
    bool setInput(const std::string& name);
    void setPollingRate(std::uint32_t ms) { m_pollingRate = ms; }
    // The ranges in order and a filter count of 1 to 10; otherwise an Error and false.
    bool isConfigurationValid() const;
    void initialize(SYMI::CConfirmationTokenPtr token);
    void start();
    void stop();
    void deInit(SYMI::CConfirmationTokenPtr token);
    std::uint32_t getMaximum() const;
    std::uint32_t getMinimum() const;

    // The range and value of a raw value; publishes the position where the range has one.
    CReading classify(std::uint32_t raw);
    std::uint32_t scaleForward(std::uint32_t raw) const;
    std::int32_t getRange() const { return m_range; }
    std::uint32_t getValue() const { return m_value; }

    void onInputChanged(std::int32_t raw) override;
    void receive(const USSI::CMsgUSSState& state) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

private:
    struct CChart;

    bool ussActive() const;
    void report();
    void publish(std::int32_t position);

    std::int32_t m_range = CManualSpeedSensor::kUndefined;
    std::uint32_t m_value = 0;
    std::uint32_t m_discriminator = 0;
    std::uint16_t m_filterCount = 5;
    std::uint32_t m_pollingRate = 0;
    std::uint32_t m_range0Inactive = 5;
    std::uint32_t m_range1Undefined = 40;
    std::uint32_t m_range2Backward = 55;
    std::uint32_t m_range3Undefined = 80;
    std::uint32_t m_range4ForwardMin = 105;
    std::uint32_t m_range5ForwardPercentage = 175;
    std::uint16_t m_objectId = 1;
    std::unique_ptr<UHD::CAnalogInputPoller> m_poller;
    CManualSpeedSensor* m_sensor;
    IOPI::IAnalogInput* m_input = nullptr;
};

class CManualSpeedSensor::CStartStopSensorObserver : public UHDI::IInputPollerCB,
                                                     public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    static constexpr const char* kInputName = "aiSsuSlider";
    static constexpr std::int32_t kPositionId = 156;
    static constexpr std::int32_t kMinCorrectionId = 271;
    static constexpr std::int32_t kMaxCorrectionId = 272;
    static constexpr std::uint32_t kDeadBand = 3;

    CStartStopSensorObserver(CManualSpeedSensor* sensor, OXF::OMThread* thread);
    ~CStartStopSensorObserver() override;

    void setPollingRate(std::uint32_t ms) { m_pollingRate = ms; }
    void setParameterSet(PARI::CPublicParamSetPacker* set) { m_parameterSet = set; }
    void initialize(SYMI::CConfirmationTokenPtr token);
    void start();
    void stop();
    void deInit(SYMI::CConfirmationTokenPtr token);
    std::uint32_t getMaximum() const;
    std::uint32_t getMinimum() const;
    // The calibrated value of a raw value.
    std::uint32_t map(std::uint32_t raw);
    std::uint32_t getLastReported() const { return m_lastReported; }

    void onInputChanged(std::int32_t raw) override;

private:
    std::int32_t correction(std::int32_t id) const;
    void publish(std::int32_t percent);

    std::uint32_t m_discriminator = 0;
    std::uint16_t m_filterCount = 5;
    std::uint32_t m_lastReported = 0;
    std::uint32_t m_upperLimit = 256;
    std::uint32_t m_lowerLimit = 0;
    std::uint32_t m_pollingRate = 0;
    OXF::OMThread* m_thread;
    std::unique_ptr<UHD::CAnalogInputPoller> m_poller;
    CManualSpeedSensor* m_sensor;
    PARI::CPublicParamSetPacker* m_parameterSet = nullptr;
    IOPI::IAnalogInput* m_input = nullptr;
};

}  // namespace MSSKZ2

// The pulsers of the hammer observer, which hit a stuck shaft with short pulses: every
// "IntervalMs" a pulse phase of "WeightMs". CPulseByFpga programs the pulse hardware
// ("doPWMHammerMode5" and four interval and weight registers, R(ms) = ms × 66000 >> 12);
// CPulseByBrake pulses "doMainMotorBrake"; CPulseByDigitalOut a named output, and
// CPulseByDigitalOutEnable a named output behind an enable output after "DelayMs". The two
// digital-output pulsers have the drive cut its speed output while they run.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/IComplexType.h"

namespace IOPI {
class IDigitalOutput;
}

namespace UMS {

class CDrive;

class IPulser : public SERI::IComplexType, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kTickMs = 10;

    // Whether the pulser can run (its outputs exist).
    virtual bool init() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    void setDrive(CDrive* drive) { m_drive = drive; }
    // While false, start and stop leave the drive alone (the drive itself is changing state).
    void setDriveNotified(bool notified) { m_driveNotified = notified; }
    std::uint32_t getIntervalMs() const { return m_intervalMs; }
    std::uint32_t getWeightMs() const { return m_weightMs; }

    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

protected:
    // The output of that name, prepared for use; null when there is none.
    static IOPI::IDigitalOutput* lookUp(const std::string& name);
    static void write(IOPI::IDigitalOutput* output, std::uint32_t value);
    static std::uint32_t maxOf(IOPI::IDigitalOutput* output);
    static std::uint32_t minOf(IOPI::IDigitalOutput* output);
    void startHammer();
    void stopHammer();

    std::uint32_t m_intervalMs = 43;
    std::uint32_t m_weightMs = 15;
    std::uint32_t m_counter = 0;

private:
    std::uint16_t m_objectId = 1;
    CDrive* m_drive = nullptr;
    bool m_driveNotified = true;
};

class CPulseByFpga : public IPulser {
public:
    static constexpr const char* kTypeName = "UMS_CPulseByFpga";
    // The register value of a time.
    static std::uint32_t registerValueOf(std::uint32_t ms) { return (ms * 66000u) >> 12; }

    bool init() override;
    void start() override;
    void stop() override;
    void receive(const MSGI::CMsgTimer&) override {}
    const char* getName() const override { return kTypeName; }

private:
    IOPI::IDigitalOutput* m_mode = nullptr;
};

class CPulseByBrake : public IPulser {
public:
    static constexpr const char* kTypeName = "UMS_CPulseByBrake";

    bool init() override;
    void start() override;
    void stop() override;
    void receive(const MSGI::CMsgTimer& tick) override;
    const char* getName() const override { return kTypeName; }

private:
    IOPI::IDigitalOutput* m_brake = nullptr;
};

class CPulseByDigitalOut : public IPulser {
public:
    static constexpr const char* kTypeName = "UMS_CPulseByDigitalOut";

    bool init() override;
    void start() override;
    void stop() override;
    void receive(const MSGI::CMsgTimer& tick) override;
    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;

private:
    std::string m_outputName;
    IOPI::IDigitalOutput* m_output = nullptr;
};

class CPulseByDigitalOutEnable : public IPulser {
public:
    static constexpr const char* kTypeName = "UMS_CPulseByDigitalOutEnable";

    bool init() override;
    void start() override;
    void stop() override;
    void receive(const MSGI::CMsgTimer& tick) override;
    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;

private:
    std::string m_outputName;
    std::string m_enableName;
    std::int32_t m_delayMs = 10;
    bool m_delayPending = false;
    IOPI::IDigitalOutput* m_output = nullptr;
    IOPI::IDigitalOutput* m_enable = nullptr;
};

}  // namespace UMS

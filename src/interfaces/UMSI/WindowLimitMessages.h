// Limits the drive applies while the shaft is in a named window: the highest speed, the
// shortest time in the window, and new window limits. UseBrake, optional in the text form,
// is true unless the text says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

// At most SpeedRpm while the shaft is in the window.
class CMsgUMSPositionSetMaxSpeed : public MSGI::TMessage<CMsgUMSPositionSetMaxSpeed> {
    QEL_MESSAGE(CMsgUMSPositionSetMaxSpeed);

    CMsgUMSPositionSetMaxSpeed() = default;
    // The sender's order: (SpeedRpm, WindowName[, UseBrake]).
    CMsgUMSPositionSetMaxSpeed(std::uint32_t speedRpm, std::string windowName, bool useBrake = true)
        : m_windowName(std::move(windowName)), m_speedRpm(speedRpm), m_useBrake(useBrake)
    {
    }
    const std::string& getWindowName() const { return m_windowName; }
    std::uint32_t getSpeedRpm() const { return m_speedRpm; }
    bool getUseBrake() const { return m_useBrake; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::string m_windowName;
    std::uint32_t m_speedRpm = 0;
    bool m_useBrake = true;
};

// At least MinTimeUs µs in the window; 0 removes the request.
class CMsgUMSPositionSetMinWindowTime : public MSGI::TMessage<CMsgUMSPositionSetMinWindowTime> {
    QEL_MESSAGE(CMsgUMSPositionSetMinWindowTime);

    CMsgUMSPositionSetMinWindowTime() = default;
    // The sender's order: (MinTimeUs, WindowName[, UseBrake]).
    CMsgUMSPositionSetMinWindowTime(std::uint32_t minTimeUs, std::string windowName, bool useBrake = true)
        : m_windowName(std::move(windowName)), m_minTimeUs(minTimeUs), m_useBrake(useBrake)
    {
    }
    const std::string& getWindowName() const { return m_windowName; }
    std::uint32_t getMinTimeUs() const { return m_minTimeUs; }
    bool getUseBrake() const { return m_useBrake; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::string m_windowName;
    std::uint32_t m_minTimeUs = 0;
    bool m_useBrake = true;
};

// New limits Start and Stop of the window.
class CMsgUMSPositionAdjustWindowSize : public MSGI::TMessage<CMsgUMSPositionAdjustWindowSize> {
    QEL_MESSAGE(CMsgUMSPositionAdjustWindowSize);

    CMsgUMSPositionAdjustWindowSize() = default;
    CMsgUMSPositionAdjustWindowSize(std::string windowName, std::int32_t start, std::int32_t stop)
        : m_windowName(std::move(windowName)), m_start(start), m_stop(stop)
    {
    }
    const std::string& getWindowName() const { return m_windowName; }
    std::int32_t getStart() const { return m_start; }
    std::int32_t getStop() const { return m_stop; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::string m_windowName;
    std::int32_t m_start = 0;
    std::int32_t m_stop = 0;
};

}  // namespace UMSI

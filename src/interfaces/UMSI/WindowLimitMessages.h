// Limits the drive applies while the shaft is in a named window: the highest speed, the
// shortest time in the window, and new window limits. UseBrake, optional in the text form,
// is true unless the text says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

// A limit of one window: WindowName, the limit under the class's valueName, UseBrake. The
// sender's order: (limit, WindowName[, UseBrake]).
template <class Self>
class TWindowLimitMessage : public MSGI::TMessage<Self> {
public:
    TWindowLimitMessage() = default;
    TWindowLimitMessage(std::uint32_t limit, std::string windowName, bool useBrake = true)
        : m_windowName(std::move(windowName)), m_limit(limit), m_useBrake(useBrake)
    {
    }
    const std::string& getWindowName() const { return m_windowName; }
    bool getUseBrake() const { return m_useBrake; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "WindowName", m_windowName);
        SERI::stream(c, Self::valueName, m_limit);
        SERI::streamOptional(c, "UseBrake", m_useBrake, true);
    }

protected:
    std::uint32_t getLimit() const { return m_limit; }

private:
    std::string m_windowName;
    std::uint32_t m_limit = 0;
    bool m_useBrake = true;
};

// At most SpeedRpm while the shaft is in the window.
class CMsgUMSPositionSetMaxSpeed : public TWindowLimitMessage<CMsgUMSPositionSetMaxSpeed> {
    QEL_MESSAGE(CMsgUMSPositionSetMaxSpeed);
    static constexpr const char* valueName = "SpeedRpm";
    using TWindowLimitMessage::TWindowLimitMessage;
    std::uint32_t getSpeedRpm() const { return getLimit(); }
};

// At least MinTimeUs µs in the window; 0 removes the request.
class CMsgUMSPositionSetMinWindowTime : public TWindowLimitMessage<CMsgUMSPositionSetMinWindowTime> {
    QEL_MESSAGE(CMsgUMSPositionSetMinWindowTime);
    static constexpr const char* valueName = "MinTimeUs";
    using TWindowLimitMessage::TWindowLimitMessage;
    std::uint32_t getMinTimeUs() const { return getLimit(); }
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

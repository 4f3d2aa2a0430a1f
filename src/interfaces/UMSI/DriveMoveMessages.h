// The main-shaft drive's moves: a move into a named shaft window, the fast move that slows
// down from a second window on, and the result that answers a move by its serial number.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

// The fields of a move: turn the shaft into the window (an empty name names none) after
// Rotations full turns, at Speed, in the drive's Direction, with a soft stop when asked.
template <class Self>
class TMoveToWindowMessage : public MSGI::TMessage<Self> {
public:
    TMoveToWindowMessage() = default;
    TMoveToWindowMessage(std::string windowName, bool softStop, std::int32_t direction, std::uint32_t rotations,
                         std::uint32_t speed)
        : m_windowName(std::move(windowName)), m_softStop(softStop), m_direction(direction), m_rotations(rotations), m_speed(speed)
    {
    }
    const std::string& getWindowName() const { return m_windowName; }
    bool getSoftStop() const { return m_softStop; }
    std::int32_t getDirection() const { return m_direction; }
    std::uint32_t getRotations() const { return m_rotations; }
    std::uint32_t getSpeed() const { return m_speed; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "WindowName", m_windowName);
        SERI::stream(c, "SoftStop", m_softStop);
        SERI::stream(c, "Direction", m_direction);
        SERI::stream(c, "Rotations", m_rotations);
        SERI::stream(c, "Speed", m_speed);
    }

private:
    std::string m_windowName;
    bool m_softStop = false;
    std::int32_t m_direction = 0;
    std::uint32_t m_rotations = 0;
    std::uint32_t m_speed = 0;
};

class CMsgUMSMoveToWindow : public TMoveToWindowMessage<CMsgUMSMoveToWindow> {
    QEL_MESSAGE(CMsgUMSMoveToWindow);
    using TMoveToWindowMessage::TMoveToWindowMessage;
};

// A move that slows down to DecelerationSpeed from the window DecelerationWindowName on.
class CMsgUMSMoveToWindowFast : public TMoveToWindowMessage<CMsgUMSMoveToWindowFast> {
    QEL_MESSAGE(CMsgUMSMoveToWindowFast);

    CMsgUMSMoveToWindowFast() = default;
    CMsgUMSMoveToWindowFast(std::string windowName, bool softStop, std::int32_t direction, std::uint32_t rotations,
                            std::uint32_t speed, std::string decelerationWindowName, std::uint32_t decelerationSpeed)
        : TMoveToWindowMessage(std::move(windowName), softStop, direction, rotations, speed),
          m_decelerationWindowName(std::move(decelerationWindowName)), m_decelerationSpeed(decelerationSpeed)
    {
    }
    const std::string& getDecelerationWindowName() const { return m_decelerationWindowName; }
    std::uint32_t getDecelerationSpeed() const { return m_decelerationSpeed; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::string m_decelerationWindowName;
    std::uint32_t m_decelerationSpeed = 0;
};

// The drive's answer to a move: Id is the move's serial number; State 1 running, 0 reached,
// -1 ended without reaching the window; Left the rotations still to go; Reason the drive's code.
class CMsgUMSResult : public MSGI::TMessage<CMsgUMSResult> {
    QEL_MESSAGE(CMsgUMSResult);

    CMsgUMSResult() = default;
    CMsgUMSResult(std::int32_t id, std::int32_t state, std::uint32_t left, std::int32_t reason)
        : m_id(id), m_state(state), m_left(left), m_reason(reason)
    {
    }
    std::int32_t getId() const { return m_id; }
    std::int32_t getState() const { return m_state; }
    std::uint32_t getLeft() const { return m_left; }
    std::int32_t getReason() const { return m_reason; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::int32_t m_id = 0;
    std::int32_t m_state = 0;
    std::uint32_t m_left = 0;
    std::int32_t m_reason = 0;
};

}  // namespace UMSI

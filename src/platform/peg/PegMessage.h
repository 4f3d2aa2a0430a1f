// The kit's message record, copied by value, and the message types. Most messages use the low
// 16 bits of the data word as a signed value; wheel and gesture messages carry a float in the
// whole word. User word 0 carries the key flags of key messages, user word 1 the movement of
// pointer moves and gestures (dx in its low, dy in its high 16 bits).
#pragma once

#include <bit>
#include <cstdint>

#include "platform/peg/PegTypes.h"

class PegThing;

enum PegMessageType : std::uint16_t {
    PM_SIZE = 4,          // rect: the new real rectangle
    PM_CLOSE = 6,         // ends a modal window
    PM_HIDE = 7,
    PM_SHOW = 8,
    PM_POINTER_MOVE = 9,  // data 1 while the pen is down
    PM_LBUTTONDOWN = 10,
    PM_LBUTTONUP = 11,
    PM_DRAW = 14,
    PM_CURRENT = 15,      // the thing got the key input
    PM_NONCURRENT = 16,   // the thing lost the key input
    PM_POINTER_ENTER = 19,
    PM_POINTER_EXIT = 20,
    PM_EXIT = 21,         // ends the presentation loop
    PM_SCROLL = 25,
    PM_TIMER = 31,        // data: the timer id
    PM_KEY = 32,          // data: the key value
    PM_KEY_RELEASE = 33,
    PM_CUT = 34,
    PM_COPY = 35,
    PM_PASTE = 36,
    PM_ZOOM_BEGIN = 42,
    PM_ZOOM = 43,
    PM_ZOOM_END = 44,
    PM_ROTATE_BEGIN = 45,
    PM_ROTATE = 46,
    PM_ROTATE_END = 47,
    PM_PAN_BEGIN = 48,
    PM_PAN = 49,
    PM_PAN_END = 50,
    PM_TWO_FINGER_TAP = 51,
    PM_SIGNAL = 128,      // signals of a thing to its parent: id * 16 + signal + PM_SIGNAL
    FIRST_USER_MESSAGE = 0x4000,
};

// The message type of a signal of the thing with that id.
constexpr std::uint16_t PegSignal(std::uint16_t id, std::uint8_t signal)
{
    return static_cast<std::uint16_t>(id * 16 + signal + PM_SIGNAL);
}

// Key values of the keys without a character.
enum PegKey : std::int32_t {
    PK_DELETE = 600,
    PK_INSERT = 601,
    PK_HOME = 602,
    PK_END = 603,
    PK_PGUP = 604,
    PK_PGDN = 605,
    PK_LNUP = 606,
    PK_LNDN = 607,
    PK_LEFT = 608,
    PK_RIGHT = 609,
    PK_ALT = 610,
    PK_CTRL = 611,
    PK_SHIFT = 612,
    PK_CAPS = 613,
    PK_NUMLOCK = 614,
    PK_SCROLLLOCK = 615,
    PK_F1 = 650,
};

// Key flags in user word 0 of key messages.
constexpr std::uint32_t KF_SHIFT = 0x03;
constexpr std::uint32_t KF_CTRL = 0x04;
constexpr std::uint32_t KF_ALT = 0x08;
constexpr std::uint32_t KF_SCROLLLOCK = 0x10;
constexpr std::uint32_t KF_NUMLOCK = 0x20;
constexpr std::uint32_t KF_CAPSLOCK = 0x40;

struct PegMessage {
    std::uint16_t wType = 0;
    std::int32_t lData = 0;
    PegPoint Point;
    PegRect Rect;
    PegThing* pTarget = nullptr;
    PegThing* pSource = nullptr;
    PegMessage* pNext = nullptr;
    std::uint32_t lUserData[2] = {0, 0};

    PegMessage() = default;
    explicit PegMessage(std::uint16_t type, PegThing* target = nullptr) : wType(type), pTarget(target) {}

    // The low 16 bits of the data word, signed.
    std::int16_t iData() const { return static_cast<std::int16_t>(lData & 0xFFFF); }
    void SetData(std::int32_t value) { lData = value; }
    float fData() const { return std::bit_cast<float>(lData); }
    void SetFloatData(float value) { lData = std::bit_cast<std::int32_t>(value); }
    // The movement in user word 1.
    std::int16_t Dx() const { return static_cast<std::int16_t>(lUserData[1] & 0xFFFF); }
    std::int16_t Dy() const { return static_cast<std::int16_t>(lUserData[1] >> 16); }
    void SetMovement(int dx, int dy)
    {
        lUserData[1] = (std::uint32_t(std::uint16_t(dy)) << 16) | std::uint16_t(dx);
    }
};

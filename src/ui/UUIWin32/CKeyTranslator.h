// Turns the host's key input into the kit's key messages. Keys arrive as the host window sees
// them: key-down and key-up with a virtual key code (the codes of the PC keyboard: 46 Delete,
// 112 F1, 65 "A", ...) and characters typed; a key-down of a key that has no kit value is left
// for the character it types.
//
// Table keys (Delete 600 ... Scroll Lock 615, F1 to F12 650 to 661) are sent down and up with
// their value; characters are sent down with their code; a key-up of any other key repeats the
// last character once. Control+C (3) becomes a copy message (35) and a copy of the display,
// Control+V (22) paste (36), Control+X (24) cut (34), Shift+Insert paste and Control+Insert copy.
// With Alt held, a value of 256 or more is not sent. User word 0 carries the key flags.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/peg/PegMessage.h"

namespace UUIWin32 {

class CKeyTranslator {
public:
    struct CResult {
        PegMessage message;
        bool copyScreen = false;
    };

    // Virtual key codes of the keys the translation knows.
    enum : int {
        VK_TAB = 9,
        VK_SHIFT = 16,
        VK_CONTROL = 17,
        VK_MENU = 18,
        VK_CAPITAL = 20,
        VK_PRIOR = 33,
        VK_NEXT = 34,
        VK_END = 35,
        VK_HOME = 36,
        VK_LEFT = 37,
        VK_UP = 38,
        VK_RIGHT = 39,
        VK_DOWN = 40,
        VK_INSERT = 45,
        VK_DELETE = 46,
        VK_F1 = 112,
        VK_F12 = 123,
        VK_NUMLOCK = 144,
        VK_SCROLL = 145,
    };

    std::optional<CResult> keyDown(int virtualKey, std::uint32_t flags);
    std::optional<CResult> keyUp(int virtualKey, std::uint32_t flags);
    std::optional<CResult> character(std::uint8_t code, std::uint32_t flags);

    // The kit value of a table key, or 0.
    static std::int32_t tableValue(int virtualKey);
    std::uint32_t getKeyFlags() const { return m_flags; }
    std::uint8_t getLastKey() const { return m_lastKey; }

private:
    std::optional<CResult> finish(std::uint16_t type, std::int32_t value, std::uint32_t flags);

    std::uint32_t m_flags = 0;
    std::uint8_t m_lastKey = 0;
};

}  // namespace UUIWin32

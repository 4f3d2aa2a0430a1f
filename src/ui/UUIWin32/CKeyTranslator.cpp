/*
 * Maps host key input to kit messages. keyDown handles keys with a table value and Control+Tab,
 * character handles typed codes, and both meet in finish, which picks the message type and
 * remembers the key in m_lastKey. keyUp draws on that memory for keys outside the table, so the
 * calls must come in the order of the input.
 */
#include "ui/UUIWin32/CKeyTranslator.h"

namespace UUIWin32 {

std::int32_t CKeyTranslator::tableValue(int virtualKey)
{
    switch (virtualKey) {
    case VK_DELETE: return PK_DELETE;
    case VK_INSERT: return PK_INSERT;
    case VK_HOME: return PK_HOME;
    case VK_END: return PK_END;
    case VK_PRIOR: return PK_PGUP;
    case VK_NEXT: return PK_PGDN;
    case VK_UP: return PK_LNUP;
    case VK_DOWN: return PK_LNDN;
    case VK_LEFT: return PK_LEFT;
    case VK_RIGHT: return PK_RIGHT;
    case VK_MENU: return PK_ALT;
    case VK_CONTROL: return PK_CTRL;
    case VK_SHIFT: return PK_SHIFT;
    case VK_CAPITAL: return PK_CAPS;
    case VK_NUMLOCK: return PK_NUMLOCK;
    case VK_SCROLL: return PK_SCROLLLOCK;
    default:
        // Both ranges run without gaps, so the offset carries over: 113 (F2) gives 651.
        if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return PK_F1 + (virtualKey - VK_F1);
        return 0;
    }
}

std::optional<CKeyTranslator::CResult> CKeyTranslator::finish(std::uint16_t type, std::int32_t value, std::uint32_t flags)
{
    CResult result;
    result.message.wType = type;
    result.message.lData = value;
    result.message.lUserData[0] = flags;
    if (type == PM_KEY) {
        m_lastKey = static_cast<std::uint8_t>(value & 0xFF);
        // These codes count only for PM_KEY; the release of the same key stays a plain
        // PM_KEY_RELEASE.
        if (value == 3) {
            result.message.wType = PM_COPY;
            result.copyScreen = true;
        } else if (value == 22) {
            result.message.wType = PM_PASTE;
        } else if (value == 24) {
            result.message.wType = PM_CUT;
        } else if (value == PK_INSERT && (flags & KF_CTRL)) {
            result.message.wType = PM_COPY;
        } else if (value == PK_INSERT && (flags & KF_SHIFT)) {
            result.message.wType = PM_PASTE;
        }
    }
    // Alt+F4 (653) is dropped here, while Alt with a typed character, at most 255, passes.
    if ((flags & KF_ALT) && value >= 256) return std::nullopt;
    return result;
}

std::optional<CKeyTranslator::CResult> CKeyTranslator::keyDown(int virtualKey, std::uint32_t flags)
{
    m_flags = flags;
    std::int32_t value = tableValue(virtualKey);
    // Control+Tab gets its value here; a plain Tab yields nothing and waits for its character.
    if (value == 0 && virtualKey == VK_TAB && (flags & KF_CTRL)) value = 9;
    if (value == 0) return std::nullopt;
    return finish(PM_KEY, value, flags);
}

std::optional<CKeyTranslator::CResult> CKeyTranslator::keyUp(int virtualKey, std::uint32_t flags)
{
    m_flags = flags;
    std::int32_t value = tableValue(virtualKey);
    if (value == 0 && virtualKey == VK_TAB && (flags & KF_CTRL)) value = 9;
    if (value == 0) {
        // After "a" (97) is typed, the first such key-up sends 97 and clears the memory, so a
        // second one sends nothing.
        if (m_lastKey == 0) return std::nullopt;
        value = m_lastKey;
        m_lastKey = 0;
    }
    return finish(PM_KEY_RELEASE, value, flags);
}

std::optional<CKeyTranslator::CResult> CKeyTranslator::character(std::uint8_t code, std::uint32_t flags)
{
    m_flags = flags;
    return finish(PM_KEY, code, flags);
}

}  // namespace UUIWin32

// Bus message kind 1: an exception to be shown to the user. The exception manager forwards
// exceptions of severity 1 and 2 (and low memory) with type = severity, code = kind code and
// the exception's text; the display reports its own fatal error with (2, -1, text).
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSBI/BusMessage.h"

namespace MSBI {

class CMsgException : public IMsg {
    QEL_BUS_MESSAGE(MsgException);

public:
    // The text is copied; a null text stays null.
    CMsgException(std::int32_t type, std::int32_t code, const char* text);

    std::int32_t getType() const { return m_type; }
    std::int32_t getCode() const { return m_code; }
    // Null when the message was made without a text.
    const char* getText() const { return m_hasText ? m_text.c_str() : nullptr; }

private:
    std::int32_t m_type;
    std::int32_t m_code;
    bool m_hasText;
    std::string m_text;
};

}  // namespace MSBI

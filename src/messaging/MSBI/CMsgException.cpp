/*
 * Copies the text and notes separately whether it was null, which an empty string could not tell.
 */
#include "messaging/MSBI/CMsgException.h"

namespace MSBI {

CMsgException::CMsgException(std::int32_t type, std::int32_t code, const char* text)
    : m_type(type), m_code(code), m_hasText(text != nullptr), m_text(text ? text : "")
{
}

}  // namespace MSBI

// Number conversions of the XML readers, with the rules of the C library's scanf in the
// C locale: leading white space, an optional sign, then digits; the conversion stops at
// the first character that does not fit. Each answers false and leaves the value alone
// when no number stands at the start of the text.
#pragma once

#include <cstdint>
#include <string_view>

namespace SERI {

// Base 10, 16 (an optional "0x" before the digits) or 0 (the prefix decides: "0x"
// hexadecimal, else decimal: a leading zero never means octal). Values beyond 32 bits saturate, as strtol does.
bool scanLong(std::string_view text, int base, std::int32_t& value);
// As strtoul: a minus sign negates in 32 bits; values beyond 32 bits give the maximum.
bool scanULong(std::string_view text, int base, std::uint32_t& value);
// Decimal or hexadecimal ("0x") floating point, "inf" and "nan"; a value outside the
// type's range is no number.
bool scanFloat(std::string_view text, float& value);
bool scanDouble(std::string_view text, double& value);

}  // namespace SERI

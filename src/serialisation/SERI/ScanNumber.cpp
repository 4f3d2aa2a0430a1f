/*
 * Reads a number from the start of a text, after blanks and a sign, and ignores whatever follows
 * it. The integer scans share one magnitude scan and then apply the sign and clamp to their own
 * range; the real scans rely on std::from_chars. A scan that answers false leaves the caller's
 * value untouched.
 */
#include "serialisation/SERI/ScanNumber.h"

#include <charconv>
#include <cstdint>

#include "serialisation/SERI/TextChars.h"

namespace SERI {

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Above the largest digit value, 35, so any other character ends the scan in every base up to
    // 36.
    return 99;
}

bool isHexPrefix(std::string_view text, std::size_t i)
{
    // A hex digit must follow the x. In "0xg" there is no prefix, so an integer scan reads the 0
    // and stops at the x.
    return i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
           digitValue(text[i + 2]) < 16;
}

// Skips white space and the sign; answers the position after them.
std::size_t skipSign(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// Larger magnitudes stop growing here: beyond every 32-bit limit, far from overflow.
constexpr std::uint64_t kSaturated = std::uint64_t(1) << 40;

bool scanMagnitude(std::string_view text, int base, bool& negative, std::uint64_t& magnitude)
{
    std::size_t i = skipSign(text, negative);
    if ((base == 0 || base == 16) && isHexPrefix(text, i)) {
        base = 16;
        i += 2;
    } else if (base == 0) {
        base = 10;  // a leading zero is decimal, never octal
    }
    magnitude = 0;
    // Tells a text without digits from one whose value is 0.
    bool any = false;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        if (digit >= base) break;
        any = true;
        // Further digits are still consumed but no longer counted. The last step starts below
        // 2^40, so for bases up to 36 the result stays below 2^46.
        if (magnitude < kSaturated) magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digit);
    }
    return any;
}

template <class T>
bool scanReal(std::string_view text, T& value)
{
    bool negative = false;
    std::size_t i = skipSign(text, negative);
    // In "--5" skipSign takes the first minus; from_chars would accept the second, and the two
    // would cancel to 5.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return false;  // from_chars takes a sign
    auto format = std::chars_format::general;
    if (isHexPrefix(text, i)) {
        format = std::chars_format::hex;
        // from_chars expects hex digits without the prefix; "0x1.8" gives 1.5.
        i += 2;
    }
    T parsed{};
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), parsed, format);
    // A number out of range, such as "1e999", is refused here, whereas the integer scans clamp.
    if (result.ec != std::errc()) return false;
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace

bool scanLong(std::string_view text, int base, std::int32_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!scanMagnitude(text, base, negative, magnitude)) return false;
    if (negative) {
        // The negative side reaches one further: 2147483648 is exactly INT32_MIN once negated. The
        // negation is done in 64 bits because that magnitude does not fit a positive int32.
        value = magnitude > std::uint64_t(INT32_MAX) + 1 ? INT32_MIN : static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    } else {
        value = magnitude > std::uint64_t(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(magnitude);
    }
    return true;
}

bool scanULong(std::string_view text, int base, std::uint32_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!scanMagnitude(text, base, negative, magnitude)) return false;
    // The limit applies to the magnitude before the sign, so "-4294967296" also gives UINT32_MAX.
    // Within the limit a minus wraps modulo 2^32: "-1" gives 4294967295.
    if (magnitude > UINT32_MAX) {
        value = UINT32_MAX;
    } else {
        const auto number = static_cast<std::uint32_t>(magnitude);
        value = negative ? static_cast<std::uint32_t>(0u - number) : number;
    }
    return true;
}

bool scanFloat(std::string_view text, float& value)
{
    return scanReal(text, value);
}

bool scanDouble(std::string_view text, double& value)
{
    return scanReal(text, value);
}

}  // namespace SERI

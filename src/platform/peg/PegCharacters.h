// The kit's 8-bit character set: Latin-1, with the Windows-1252 characters at 128 to 159.
#pragma once

#include <cstdint>

constexpr std::uint16_t PegWindows1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The Unicode character of a code; 0 for the control codes and the unused ones.
constexpr std::uint32_t PegUnicodeOf(int code)
{
    if (code < 32 || code == 127 || code > 255) return 0;
    if (code >= 128 && code < 160) return PegWindows1252[code - 128];
    return static_cast<std::uint32_t>(code);
}

// The code of a Unicode character, or -1 when the set has none.
constexpr int PegCodeOf(std::uint32_t unicode)
{
    if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF)) return static_cast<int>(unicode);
    for (int i = 0; i < 32; ++i) {
        if (PegWindows1252[i] != 0 && PegWindows1252[i] == unicode) return 0x80 + i;
    }
    return -1;
}

// The code of the character at text[i] and the bytes it takes: a numeric character reference
// ("&#" decimal digits ";") of a character the set holds counts as that one character, any
// other byte as itself. end limits the bytes read (-1: up to the terminating zero).
constexpr int PegReadCode(const char* text, int i, int end, int& length)
{
    length = 1;
    const auto inside = [&](int at) { return (end < 0 || at < end) && text[at] != '\0'; };
    if (text[i] == '&' && inside(i + 1) && text[i + 1] == '#') {
        std::uint64_t value = 0;
        int j = i + 2;
        while (inside(j) && text[j] >= '0' && text[j] <= '9' && value <= 0xFFFFFFFFull) {
            value = value * 10 + std::uint64_t(text[j] - '0');
            ++j;
        }
        if (j > i + 2 && value <= 0xFFFFFFFFull && inside(j) && text[j] == ';') {
            const int code = PegCodeOf(static_cast<std::uint32_t>(value));
            if (code >= 0) {
                length = j + 1 - i;
                return code;
            }
        }
    }
    return static_cast<unsigned char>(text[i]);
}

/*
 * Turns the raw answer bytes of the sensor foot into numbers, texts, modes and motion sums. The
 * functions keep no state of their own; running results live with the caller, in combineMode's
 * argument and in CMotionSum.
 */
#include "machine/ASL/KmtAnswers.h"

#include <bit>

#include "machine/ASL/CKmtCommand.h"

namespace ASL::kmt {

std::int16_t readInt16(const std::uint8_t* bytes)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((std::uint16_t{bytes[0]} << 8) | bytes[1]));
}

float readFloat(const std::uint8_t* bytes)
{
    const std::uint32_t bits = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | bytes[3];
    return std::bit_cast<float>(bits);
}

std::string readText(const std::uint8_t* answer, std::int32_t answerLength)
{
    if (answerLength < 2) return kInvalid;
    const std::string text(reinterpret_cast<const char*>(answer) + 1, static_cast<std::size_t>(answerLength - 1));
    return CKmtCommand::isAlphanumeric(text.c_str(), answerLength - 1) ? text : kInvalid;
}

bool isKnownMode(std::uint8_t mode)
{
    return mode == 'p' || mode == 'a' || mode == 'c';
}

char combineMode(char combined, std::uint8_t mode)
{
    if (!isKnownMode(mode)) return combined;
    if (combined == 'u') return static_cast<char>(mode);
    // Zero is final, because no known mode equals it: 'u', then 'a' gives 'a', then 'p' gives 0,
    // and a later 'a' still gives 0.
    return combined == static_cast<char>(mode) ? combined : 0;
}

CFillAnswer readFillAnswer(const std::uint8_t* answer)
{
    return {answer[0], (answer[1] << 8) | answer[2], (answer[3] << 8) | answer[4]};
}

bool CMotionSum::add(const std::uint8_t* record)
{
    if (record[0] != 's') return false;
    const bool averaging = hasRecord();
    first = 's';
    x = static_cast<std::int8_t>(x + static_cast<std::int8_t>(record[1]));
    y = static_cast<std::int8_t>(y + static_cast<std::int8_t>(record[2]));
    count = static_cast<std::uint8_t>(count + 1);
    // Halving after each addition gives the newest record as much weight as all earlier ones
    // together: x of 10, 20 and 4 gives 10, 15, then 9.
    if (averaging) {
        x = static_cast<std::int8_t>(x / 2);
        y = static_cast<std::int8_t>(y / 2);
    }
    return true;
}

}  // namespace ASL::kmt

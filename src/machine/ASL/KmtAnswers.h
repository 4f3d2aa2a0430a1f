// The decoding of the sensor foot's answers, free of the link, so that every byte the foot
// sends passes through these few functions. Each reads only the fixed length of its answer.
#pragma once

#include <cstdint>
#include <string>

namespace ASL::kmt {

inline constexpr const char* kInvalid = "Invalid";

// A signed 16-bit value, high byte first.
std::int16_t readInt16(const std::uint8_t* bytes);
// An IEEE 754 single, high byte first.
float readFloat(const std::uint8_t* bytes);
// The characters after the letter of an answer of that length, or "Invalid" when one of them
// is not an ASCII letter or digit.
std::string readText(const std::uint8_t* answer, std::int32_t answerLength);
// 'p', 'a' or 'c'.
bool isKnownMode(std::uint8_t mode);
// The mode all sensors so far agree on: 'u' before any known mode, 0 once two disagree.
char combineMode(char combined, std::uint8_t mode);

// The answer to a page fill: words taken, first and last word address.
struct CFillAnswer {
    std::int32_t count;
    std::int32_t start;
    std::int32_t end;
};
CFillAnswer readFillAnswer(const std::uint8_t* answer);

// The motion records 's', x, y of one sensor since the last delivery: x and y summed in
// wrapping 8-bit arithmetic and halved (toward zero) from the second record on, and counted.
struct CMotionSum {
    std::uint8_t first = 0;
    std::int8_t x = 0;
    std::int8_t y = 0;
    std::uint8_t count = 0;

    // False, and nothing changes, for a record that does not begin with 's'.
    bool add(const std::uint8_t* record);
    bool hasRecord() const { return first == 's'; }
};

}  // namespace ASL::kmt

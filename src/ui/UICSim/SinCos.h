// Integer sine and cosine of whole degrees, scaled by 1024, from a quarter-wave table of 91
// entries: what the dial pointer (DialPointer.h) and the signal tracks draw with.
// degreesToAngle turns a computed angle (any double) into the 16-bit whole degrees that
// getSinCos takes: reduced modulo 360 first, so that huge values keep their direction, and 0
// for NaN or an infinity.
#pragma once

#include <cstdint>

namespace UICSim {

// The table entry i: 1024 x sin(i degrees), as the painters use it.
std::int16_t sinTableEntry(int i);

// Writes 1024 x sin and 1024 x cos of the angle; a null output is skipped.
void getSinCos(std::int16_t angle, std::int16_t* sine, std::int16_t* cosine);

// The angle truncated to whole degrees after the reduction (-359 to 359).
std::int16_t degreesToAngle(double degrees);

}  // namespace UICSim

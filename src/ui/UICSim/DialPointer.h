// The pointer of a dial, as the simulator's angle items and the service pages' sensor
// directions show it: drawn into a thing's client area from its centre, of radius
// min(width, height) / 2 - 4, in blue, with a green disc of 7 x 7 at the centre and a red one
// at the tip. The direction is in degrees, 0 to the right and 90 up; any computed value is
// reduced to whole degrees first (degreesToAngle), so huge values and NaN draw without fault.
// The discs are drawn only on a widget. Window thread.
#pragma once

#include <cstdint>

class PegThing;

namespace UICSim {

// The pointer colours (red, green, blue; blue in the low byte).
constexpr std::uint32_t kDialPointerColour = 0x0000BF;
constexpr std::uint32_t kDialCentreColour = 0x00BF00;
constexpr std::uint32_t kDialTipColour = 0xBF0000;

// Nothing without a thing.
void drawDialPointer(PegThing* thing, double degrees);

}  // namespace UICSim

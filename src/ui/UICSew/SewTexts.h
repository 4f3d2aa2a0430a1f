// The texts of the stitch length and width, always with a decimal point whatever the process
// locale.
#pragma once

#include <string>

namespace UICSew {

// Millimetres with the given number of decimals, rounded as printf rounds, in the C locale.
std::string fixedText(double value, int decimals);

// The length y (scale, 0 to 1) times the measure maximum (5 when it is 1 or less), brought to
// the nearest 0.05 mm, halves up: "1.50".
std::string stitchLengthText(float scale, float measureMaximum);

// The width x (scale) times the range r in tenths of a millimetre, a half rounded up, no more
// than the maximum: "4.5".
std::string stitchWidthText(float scale, float range, float maximum);

}  // namespace UICSew

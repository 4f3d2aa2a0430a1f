/*
 * Looks up sine and cosine in a table for 0 to 90 degrees and derives the other quadrants by
 * mirroring the index and changing the sign. Computed angles go through degreesToAngle first,
 * whose negative results getSinCos accepts.
 */
#include "ui/UICSim/SinCos.h"

#include <cmath>

namespace UICSim {

namespace {

// 1024 x sin(i degrees) rounded, except 46, 47, 49, 55, 67, 86 and 87, which are one lower.
constexpr std::int16_t kSineTable[91] = {
    0,    18,   36,   54,   71,   89,   107,  125,  143,  160,  178,  195,  213,  230,  248,  265,
    282,  299,  316,  333,  350,  367,  384,  400,  416,  433,  449,  465,  481,  496,  512,  527,
    543,  558,  573,  587,  602,  616,  630,  644,  658,  672,  685,  698,  711,  724,  736,  748,
    761,  772,  784,  796,  807,  818,  828,  838,  849,  859,  868,  878,  887,  896,  904,  912,
    920,  928,  935,  942,  949,  956,  962,  968,  974,  979,  984,  989,  994,  998,  1002, 1005,
    1008, 1011, 1014, 1016, 1018, 1020, 1021, 1022, 1023, 1024, 1024};

}  // namespace

// Does no folding into the quarter wave: index 120 gives 0, while getSinCos gives 887 for that
// angle.
std::int16_t sinTableEntry(int i)
{
    return i >= 0 && i <= 90 ? kSineTable[i] : 0;
}

void getSinCos(std::int16_t angle, std::int16_t* sine, std::int16_t* cosine)
{
    int a = angle % 360;
    // The remainder keeps the sign of the angle, so -30 becomes 330 here and a / 90 stays within 0
    // to 3.
    if (a < 0) a += 360;
    const int q = a % 90;
    std::int16_t s = 0;
    std::int16_t c = 0;
    if (q == 0) {
        // The four exact points of the circle.
        static constexpr std::int16_t kAxis[4][2] = {{0, 1024}, {1024, 0}, {0, -1024}, {-1024, 0}};
        s = kAxis[a / 90][0];
        c = kAxis[a / 90][1];
    } else if (a < 90) {
        s = kSineTable[q];
        c = kSineTable[90 - q];
    } else if (a < 180) {
        // For 120 degrees q is 30, so the sine is entry 60, 887, and the cosine is minus entry 30,
        // -512.
        s = kSineTable[90 - q];
        c = static_cast<std::int16_t>(-kSineTable[q]);
    } else if (a < 270) {
        s = static_cast<std::int16_t>(-kSineTable[q]);
        c = static_cast<std::int16_t>(-kSineTable[90 - q]);
    } else {
        s = static_cast<std::int16_t>(-kSineTable[90 - q]);
        c = kSineTable[q];
    }
    if (sine != nullptr) *sine = s;
    if (cosine != nullptr) *cosine = c;
}

std::int16_t degreesToAngle(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    // Reducing first keeps the value within the 16-bit range, outside which the cast would be
    // undefined: -725.5 leaves -5.5 and gives -5.
    return static_cast<std::int16_t>(std::trunc(std::fmod(degrees, 360.0)));
}

}  // namespace UICSim

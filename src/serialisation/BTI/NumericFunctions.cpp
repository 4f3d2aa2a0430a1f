/*
 * Compares numbers within tolerances, rounds them and handles angles and rotation. The relative
 * comparison and the step rounding are templates behind the float and double functions. Most
 * helpers that change a value do so through a reference to the caller's variable.
 */
#include "serialisation/BTI/NumericFunctions.h"

#include <cmath>

namespace BTI {

namespace {

template <class T>
bool nearlyEqualRelative(T a, T b, T relative, T absolute)
{
    const T d = a - b;
    // Testing the absolute difference first settles equal values, so two zeros do not reach the
    // division as 0/0.
    if (std::fabs(d) <= absolute) return true;
    // Divides by the smaller magnitude: 100 and 110 give 10/100 = 0.1. If just one value is 0, the
    // quotient is infinite.
    const T r = std::fabs(b) < std::fabs(a) ? std::fabs(d / b) : std::fabs(d / a);
    return r <= relative;
}

template <class T>
void roundTo(T& value, T step)
{
    if (step > 0) {
        // Moving half a step away from zero lets trunc round to nearest: 7 with step 5 gives 9.5,
        // then 1.9, 1 and finally 5.
        const T shifted = value >= 0 ? value + step / 2 : value - step / 2;
        value = std::trunc(shifted / step) * step;
    } else {
        value = std::trunc(value >= 0 ? value + T(0.5) : value - T(0.5));
    }
}

std::int32_t roundHalfAway(double v)
{
    return static_cast<std::int32_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

}  // namespace

// The comparison is strict, so a tolerance of 0 rejects even identical values.
bool isNearlyEqual(float a, float b, float tolerance)
{
    return std::fabs(a - b) < tolerance;
}

bool isNearlyEqualDouble(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

bool isNearlyEqualRelative(float a, float b, float relative, float absolute)
{
    return nearlyEqualRelative(a, b, relative, absolute);
}

bool isNearlyEqualRelativeDouble(double a, double b, double relative, double absolute)
{
    return nearlyEqualRelative(a, b, relative, absolute);
}

void normalizeAngle(double& degrees)
{
    // Same result as stepping by 360 until inside, without looping on huge or infinite input.
    if (degrees < -360.0) {
        const double r = std::fmod(degrees, 360.0);
        // fmod keeps the sign, so -725 becomes -5; whole turns such as -720 give 0 and are set to
        // -360.
        degrees = r == 0.0 ? -360.0 : r;
    } else if (degrees > 360.0) {
        const double r = std::fmod(degrees, 360.0);
        degrees = r == 0.0 ? 360.0 : r;
    }
}

void degreesToRadians(double& value)
{
    value = value * 2.0 * pi() / 360.0;
}

double pi()
{
    static const double value = 2.0 * std::asin(1.0);
    return value;
}

void getPi(double& value)
{
    value = pi();
}

void rotatePoint(double& x, double& y, double angleDegrees)
{
    const double t = angleDegrees * pi() / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    // Both results are computed before x and y are overwritten, since each needs the two old
    // coordinates.
    const double nx = c * x - s * y;
    const double ny = s * x + c * y;
    x = nx;
    y = ny;
}

void rotatePointRounded(std::int32_t& x, std::int32_t& y, double angleDegrees)
{
    double dx = x;
    double dy = y;
    rotatePoint(dx, dy, angleDegrees);
    x = roundHalfAway(dx);
    y = roundHalfAway(dy);
}

void roundToStep(float& value, float step)
{
    roundTo(value, step);
}

void roundToStepDouble(double& value, double step)
{
    roundTo(value, step);
}

float fabsf(float value)
{
    return std::fabs(value);
}

}  // namespace BTI

// Small numeric helpers shared by the packages: tolerant comparisons, rounding to a step,
// angles and rotation, and the constant pi.
#pragma once

#include <cstdint>

namespace BTI {

bool isNearlyEqual(float a, float b, float tolerance);
bool isNearlyEqualDouble(double a, double b, double tolerance);
// True when a and b differ by at most `absolute`, or by at most `relative` times the
// smaller magnitude.
bool isNearlyEqualRelative(float a, float b, float relative, float absolute);
bool isNearlyEqualRelativeDouble(double a, double b, double relative, double absolute);

// Brings an angle in degrees into [-360, 360].
void normalizeAngle(double& degrees);
void degreesToRadians(double& value);

double pi();
void getPi(double& value);

// Counter-clockwise rotation by an angle in degrees.
void rotatePoint(double& x, double& y, double angleDegrees);
// Rotates as doubles and rounds each coordinate half away from zero.
void rotatePointRounded(std::int32_t& x, std::int32_t& y, double angleDegrees);

// Rounds to a multiple of a positive step, halves away from zero; a step of 0 or below
// rounds to the nearest integer.
void roundToStep(float& value, float step);
void roundToStepDouble(double& value, double step);

float fabsf(float value);

}  // namespace BTI

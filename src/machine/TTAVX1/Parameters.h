// The parameters the thread-tension package reads, by id, and readers of their last announced
// values (the effective value, TEMP with fall-back). A value that is missing, empty or not a
// number reads as none, so that a value from outside never reaches a typed getter that would
// stop the process.
#pragma once

#include <cstdint>
#include <optional>

#include "framework/MMU/CRcPtr.h"

namespace PARI {
class CParameter;
}

namespace TTAVX1 {

namespace ParamId {
constexpr std::int32_t SewModeIsCombination = 81;
constexpr std::int32_t CurrentSpeed = 158;
constexpr std::int32_t ThreadTensionAdjustment = 257;
constexpr std::int32_t ThreadTension = 300;
constexpr std::int32_t DeviceUnitRangeMin = 375;
constexpr std::int32_t DeviceUnitRangeMax = 376;
constexpr std::int32_t DeviceUnitRangeCalibrationDone = 377;
constexpr std::int32_t LowerTensionSteps = 427;
constexpr std::int32_t HigherTensionSteps = 428;
constexpr std::int32_t LowerHigherTensionStepsDone = 429;
constexpr std::int32_t MinTension = 511;
constexpr std::int32_t ElementPointerIndex = 575;
constexpr std::int32_t FactoryCurve = 627;
constexpr std::int32_t ServiceCurve = 628;
constexpr std::int32_t HigherTensionStepsOffset = 629;
constexpr std::int32_t LowerTensionStepsOffset = 630;
constexpr std::int32_t HighestTensionSteps = 631;
constexpr std::int32_t HighestTensionStepsOffset = 632;
constexpr std::int32_t UseDynamicTension = 670;
constexpr std::int32_t DisableDynamicStrategies = 672;
constexpr std::int32_t DynamicOffsetTrace = 690;
constexpr std::int32_t DynamicOffsetTraceEnable = 691;
constexpr std::int32_t PatternRecognitionTrace = 694;
}  // namespace ParamId

// The effective value of a parameter record as a number (bool, long or float).
std::optional<double> numberOf(const PARI::CParameter* parameter);
// The record's value in its DEFAULT layer as a number.
std::optional<double> defaultNumberOf(const PARI::CParameter* parameter);

// Of the last announced record of the id.
std::optional<double> lastNumber(std::int32_t id);
std::optional<std::int32_t> lastLong(std::int32_t id);
std::optional<bool> lastBool(std::int32_t id);

}  // namespace TTAVX1

// The parameters of the presser-foot recognition, by id.
#pragma once

#include <cstdint>

namespace PFRPelmo2::ParamId {
constexpr std::int32_t CurrentFootName = 50;        // QEL_CURRENT_PRESSER_FOOT_NAME
constexpr std::int32_t FootIsUp = 54;               // QEL_PRESSER_FOOT_IS_UP
constexpr std::int32_t FootRecommendation = 217;    // QEL_PRESSER_FOOT_RECOMMENDATION
constexpr std::int32_t KmtFootInstalled = 248;      // KMT_PRESSER_FOOT_INSTALLED
constexpr std::int32_t FootName = 350;              // QEL_PRESSER_FOOT_NAME
constexpr std::int32_t OpticRecognized = 355;       // QEL_PRESSER_FOOT_OPTIC_RECOGNIZED
constexpr std::int32_t PossibleNames = 368;         // QEL_PRESSER_FOOT_POSSIBLE_NAMES
constexpr std::int32_t FootRecognized = 369;        // QEL_PRESSER_FOOT_RECOGNIZED
constexpr std::int32_t LmsRequired = 372;           // QEL_LMS_REQUIRED
}  // namespace PFRPelmo2::ParamId

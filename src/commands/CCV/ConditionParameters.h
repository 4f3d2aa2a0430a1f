// The catalogue ids of the parameters the condition objects read, request and announce, and
// the package's tool names.
#pragma once

#include <cstdint>

namespace CCV {

namespace ParamId {
constexpr std::int32_t PresserFootIsUp = 54;             // QEL_PRESSER_FOOT_IS_UP
constexpr std::int32_t FeedDogIsUp = 55;                 // QEL_FEED_DOG_IS_UP
constexpr std::int32_t FeedDogMonitorIsOn = 91;          // SEW_FEED_DOG_MONITOR_IS_ON
constexpr std::int32_t PresserFootMonitorIsOn = 92;      // SEW_PRESSER_FOOT_POSITION_MONITOR_IS_ON
constexpr std::int32_t PresserFootRecommendation = 217;  // QEL_PRESSER_FOOT_RECOMMENDATION
constexpr std::int32_t PresserFootAlternatives = 218;    // QEL_PRESSER_FOOT_ALTERNATIVES
constexpr std::int32_t NeedleRecommendation = 220;       // QEL_NEEDLE_RECOMMENDATION
constexpr std::int32_t NeedleAlternatives = 221;         // QEL_NEEDLE_ALTERNATIVES
constexpr std::int32_t StitchPlateRecommendation = 223;  // QEL_STITCH_PLATE_RECOMMENDATION
constexpr std::int32_t StitchPlateAlternatives = 224;    // QEL_STITCH_PLATE_ALTERNATIVES
constexpr std::int32_t KmtPresserFootInstalled = 248;    // KMT_PRESSER_FOOT_INSTALLED
constexpr std::int32_t UpperFeedIsActivated = 325;       // QEL_UPPER_FEED_IS_ACTIVATED
constexpr std::int32_t NeedleWidthRange = 330;           // QEL_NEEDLE_WIDTH_RANGE
constexpr std::int32_t StitchPlateWidthRange = 349;      // QEL_STITCH_PLATE_WIDTH_RANGE
constexpr std::int32_t PresserFootName = 350;            // QEL_PRESSER_FOOT_NAME
constexpr std::int32_t PresserFootWidthRange = 359;      // QEL_PRESSER_FOOT_WIDTH_RANGE
constexpr std::int32_t AllowedNeedlePenetrationRange = 360;  // QEL_ALLOWED_NEEDLE_PENETRATION_RANGE
constexpr std::int32_t AllowedNeedleBarRange = 373;      // QEL_ALLOWED_NEEDLE_BAR_RANGE
constexpr std::int32_t ThreadlessStitching = 440;        // QEL_THREADLESS_STITCHING
constexpr std::int32_t UseCuttingTool = 495;             // EBY_USE_CUTTING_TOOL
constexpr std::int32_t PresserFootWidthBarrier = 514;    // QEL_PRESSER_FOOT_WIDTH_BARRIER
constexpr std::int32_t NeedleBarBarrier = 515;           // QEL_NEEDLE_BAR_BARRIER
constexpr std::int32_t StitchPlateName = 525;            // QEL_STITCH_PLATE_NAME
constexpr std::int32_t NeedleName = 534;                 // QEL_NEEDLE_NAME
constexpr std::int32_t LayerMode = 567;                  // EBY_LAYER_MODE
}  // namespace ParamId

// The needle, stitch-plate or presser-foot name of the punch tool.
constexpr const char* kPunchToolName = "PUNCH";
// The presser foot that, besides "PUNCH", marks the punch tool.
constexpr const char* kPunchFootName = "PUNCH_FOOT";
// The presser foot that counts as no sewing foot (item 16 "AttachSewPresserFoot").
constexpr const char* kNoSewingFootName = "EMBROIDERY_FOOT";

// Run modes of the system manager's table.
constexpr std::int32_t kRunModeSewing = 0;
constexpr std::int32_t kRunModeEmbroidery = 1;
constexpr std::int32_t kRunModeStitchRegulator = 6;

}  // namespace CCV

/*
 * Translates between condition item names and indexes through one array in which a name's position
 * is its index. Both directions read this array, so inserting a name shifts the index of each name
 * behind it. Input outside the table falls to index 0 instead of failing.
 */
#include "commands/CCVI/ConditionItems.h"

namespace CCVI {

namespace {

// The table ends with the marker "LAST_ENUM", which no lookup matches.
constexpr const char* kNames[kConditionItemCount + 1] = {
    "UNDEFINED", "AdequateSewingTool", "SuitableSewingCoordinates", "KmtFootAttached", "ValidEbyStitchPos",
    "AttachEmbroideryModule", "ModuleConnectionOk", "EmbroideryModuleReady", "EmbroideryModuleReadyForCommand",
    "EmbroideryModuleCalibrated", "EmbroideryValidPennaroHoop", "VeskHoopUpper", "VeskHoopMiddle",
    "VeskHoopLower", "AttachEmbroideryHoop", "AttachEmbroideryPresserFoot", "AttachSewPresserFoot",
    "AttachLargeHoop", "DetachEmbroideryHoop", "FeedDogLowered", "FeedDogRaised", "NeedleZPositionTop",
    "OpticalFilterSet", "PresserFootLowered", "PresserFootRaised", "RepositionToVeskHoopLower",
    "RepositionToVeskHoopMiddle", "RepositionToVeskHoopUpper", "ThreaderLowered", "ThreaderRaised",
    "LowerBobbinRecognized", "PresserFootNeedleBarClearance", "PresserFootFeedDogClearance",
    "PresserFootUpperFeedYClearance", "UpperThreadInserted", "UpperThreadNotInserted", "LowerThreadInserted",
    "LowerThreadNotInserted", "MainDriveUnblocked", "LowerBobbinThreadedCorrectly", "LowerThreadLevelOk",
    "ThreaderClearance", "CNSUnblocked", "SwivelClosed", "HookTurnedIn", "ThreadTensionOk",
    "ThreadTensionNotTooLow", "ThreadTensionNotTooHigh", "PreparedForSewing", "MainShaftPositionSynchronized",
    "AttachLargeHoopToCalibrate", "AttachVeskHoopToCalibrate", "AttachOrlanHoopToCalibrate",
    "AttachTelbaHoopToCalibrate", "UpperFeedDeactivated", "UpperFeedActivated",
    "UpperThreadPreloadSensorNotTriggered", "PunchToolsClearance", "CutToolsClearance", "CrystalToolsClearance",
    "PaintToolsClearance", "LoopingToolsClearance", "EmbroideryToolsClearance", "CrystalFillLevelReached",
    "RemoveCrystalContainer", "ThreadlessStitchingActivated", "ThreadlessStitchingDeactivated",
    "SelectedPresserfootFitsToOptic", "ThreadIsCut", "False", "LAST_ENUM"};

}  // namespace

std::int32_t conditionItemFromName(const std::string& name)
{
    // The bound leaves out the marker at position 70, so "LAST_ENUM" yields 0 and not 70. Case
    // counts in the comparison: "ThreadIsCut" gives 68, "threadiscut" gives 0.
    for (std::int32_t item = 0; item < kConditionItemCount; ++item) {
        if (name == kNames[item]) return item;
    }
    return kNoConditionItem;
}

const char* conditionItemName(std::int32_t item)
{
    // Both bounds are tested before the array is read: -1 and 70 give "UNDEFINED", 69 gives
    // "False". The result points to a string literal, so it is never null and the caller must not
    // free it.
    return item >= 0 && item < kConditionItemCount ? kNames[item] : kNames[0];
}

}  // namespace CCVI

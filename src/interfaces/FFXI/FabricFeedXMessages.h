// The fabric feed X stepper's messages: the driver (outside this system) takes the moves, the
// work feed, the motor current, the travel range (not kept by its channel) and the calibration,
// and reports its work-feed state, whose last message the class keeps with the conversions
// between steps and millimetres.
#pragma once

#include <cstdint>

#include "interfaces/AXIS/AxisMessages.h"

namespace FFXI {

class CMsgFFXMoveToPositionSteps : public AXIS::TStepsMoveMsg<CMsgFFXMoveToPositionSteps> {
    QEL_MESSAGE(CMsgFFXMoveToPositionSteps);
    using TStepsMoveMsg::TStepsMoveMsg;
};

class CMsgFFXSetWorkFeedMm : public AXIS::TWorkFeedMsg<CMsgFFXSetWorkFeedMm> {
    QEL_MESSAGE(CMsgFFXSetWorkFeedMm);
    using TWorkFeedMsg::TWorkFeedMsg;
};

class CMsgFFXSetCurrent : public AXIS::TCurrentMsg<CMsgFFXSetCurrent> {
    QEL_MESSAGE(CMsgFFXSetCurrent);
    using TCurrentMsg::TCurrentMsg;
};

class CMsgFFXSetMaxTraversingRangeMm : public AXIS::TTravelRangeMsg<CMsgFFXSetMaxTraversingRangeMm> {
    QEL_MESSAGE(CMsgFFXSetMaxTraversingRangeMm);
    using TTravelRangeMsg::TTravelRangeMsg;
};

class CMsgFFXCalibrate : public AXIS::TCalibrateMsg<CMsgFFXCalibrate> {
    QEL_MESSAGE(CMsgFFXCalibrate);
    using TCalibrateMsg::TCalibrateMsg;
};

class CMsgFFXWorkFeedStateChanged : public AXIS::TFullAxisState<CMsgFFXWorkFeedStateChanged> {
    QEL_MESSAGE(CMsgFFXWorkFeedStateChanged);
    using TFullAxisState::TFullAxisState;

    static constexpr AXIS::CStateNames kNames{"WorkFeedSteps", AXIS::TWorkFeedState<CMsgFFXWorkFeedStateChanged>::kWorkFeedNames};

    AXIS::Steps getWorkFeedSteps() const { return position(); }
    std::int32_t getWorkFeedMinSteps() const { return mapping().minSteps; }
    std::int32_t getWorkFeedMaxSteps() const { return mapping().maxSteps; }
    float getWorkFeedMinMm() const { return mapping().minMm; }
    float getWorkFeedMaxMm() const { return mapping().maxMm; }
    std::int32_t getWorkFeedMappingStepOrg() const { return mapping().mappingStepOrg; }
    float getWorkFeedMappingMmOrg() const { return mapping().mappingMmOrg; }
};

}  // namespace FFXI

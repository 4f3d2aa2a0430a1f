// The fabric feed Y's messages: the driver (outside this system) takes the calibration, the
// motion strategy, the travel range, the work feed, the motor current and the moves, and
// reports its work-feed state (a negative position in steps is reverse feed), whose last
// message the class keeps.
#pragma once

#include "interfaces/AXIS/AxisMessages.h"

namespace FFYI {

class CMsgFFYCalibrate : public AXIS::TCalibrateMsg<CMsgFFYCalibrate> {
    QEL_MESSAGE(CMsgFFYCalibrate);
    using TCalibrateMsg::TCalibrateMsg;
};

class CMsgFFYStepperStrategy : public AXIS::TStrategyMsg<CMsgFFYStepperStrategy> {
    QEL_MESSAGE(CMsgFFYStepperStrategy);
    using TStrategyMsg::TStrategyMsg;
};

class CMsgFFYSetMaxTraversingRangeMm : public AXIS::TTravelRangeMsg<CMsgFFYSetMaxTraversingRangeMm> {
    QEL_MESSAGE(CMsgFFYSetMaxTraversingRangeMm);
    using TTravelRangeMsg::TTravelRangeMsg;
};

class CMsgFFYSetWorkFeedMm : public AXIS::TWorkFeedMsg<CMsgFFYSetWorkFeedMm> {
    QEL_MESSAGE(CMsgFFYSetWorkFeedMm);
    using TWorkFeedMsg::TWorkFeedMsg;
};

class CMsgFFYSetCurrent : public AXIS::TCurrentMsg<CMsgFFYSetCurrent> {
    QEL_MESSAGE(CMsgFFYSetCurrent);
    using TCurrentMsg::TCurrentMsg;
};

class CMsgFFYMoveToPositionSteps : public AXIS::TStepsMoveMsg<CMsgFFYMoveToPositionSteps> {
    QEL_MESSAGE(CMsgFFYMoveToPositionSteps);
    using TStepsMoveMsg::TStepsMoveMsg;
};

class CMsgFFYWorkFeedStateChanged : public AXIS::TWorkFeedState<CMsgFFYWorkFeedStateChanged> {
    QEL_MESSAGE(CMsgFFYWorkFeedStateChanged);
    using TWorkFeedState::TWorkFeedState;
};

}  // namespace FFYI

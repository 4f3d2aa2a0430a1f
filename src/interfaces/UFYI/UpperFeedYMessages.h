// The upper feed Y's messages: the driver (outside this system) takes the motor current, the
// moves, the calibration, the work feed and the travel range, and reports its work-feed
// state, whose last message the class keeps. The work feed keeps its last FeedMm and the
// travel range its last bounds (0.0 before the first), both stored when a message is
// delivered. A travel-range message is written with the kept bounds after its own fields
// ("CurrentMaxTraversingRangeMm..."); reading one needs them but changes nothing.
#pragma once

#include "interfaces/AXIS/AxisMessages.h"

namespace UFYI {

class CMsgUFYSetCurrent : public AXIS::TCurrentMsg<CMsgUFYSetCurrent> {
    QEL_MESSAGE(CMsgUFYSetCurrent);
    using TCurrentMsg::TCurrentMsg;
};

class CMsgUFYMoveToPositionSteps : public AXIS::TStepsMoveMsg<CMsgUFYMoveToPositionSteps> {
    QEL_MESSAGE(CMsgUFYMoveToPositionSteps);
    using TStepsMoveMsg::TStepsMoveMsg;
};

class CMsgUFYWorkFeedStateChanged : public AXIS::TWorkFeedState<CMsgUFYWorkFeedStateChanged> {
    QEL_MESSAGE(CMsgUFYWorkFeedStateChanged);
    using TWorkFeedState::TWorkFeedState;
};

class CMsgUFYCalibrate : public AXIS::TCalibrateMsg<CMsgUFYCalibrate> {
    QEL_MESSAGE(CMsgUFYCalibrate);
    using TCalibrateMsg::TCalibrateMsg;
};

class CMsgUFYSetWorkFeedMm : public AXIS::TWorkFeedMsg<CMsgUFYSetWorkFeedMm> {
    QEL_MESSAGE(CMsgUFYSetWorkFeedMm);
    using TWorkFeedMsg::TWorkFeedMsg;

    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override
    {
        s_lastFeedMm.set(getFeedMm());
        return IMessage::deliver(receivers, addressee);
    }
    // FeedMm of the last message sent; 0.0 before the first.
    static float getLastFeedMm() { return s_lastFeedMm.get(); }

private:
    static inline MSGI::TValueCache<CMsgUFYSetWorkFeedMm, float> s_lastFeedMm{0.0F};
};

struct CTravelRange {
    float lower = 0.0F;
    float upper = 0.0F;
};

class CMsgUFYSetMaxTraversingRangeMm : public AXIS::TTravelRangeMsg<CMsgUFYSetMaxTraversingRangeMm> {
    QEL_MESSAGE(CMsgUFYSetMaxTraversingRangeMm);
    using TTravelRangeMsg::TTravelRangeMsg;

    void serialize(SERI::ISerContext& c) override;
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    // The bounds of the last message sent, as one pair; 0.0 and 0.0 before the first.
    static void getLastRange(float& lowerBound, float& upperBound);

private:
    using CRange = CTravelRange;
    static inline MSGI::TValueCache<CMsgUFYSetMaxTraversingRangeMm, CRange> s_lastRange{CRange{}};
};

}  // namespace UFYI

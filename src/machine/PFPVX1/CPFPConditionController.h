// Reports the machine condition "PresserFootNeedleBarClearance" (item 31) from the foot's
// overlift state and the stepper position: fulfilled when the overlift is released, not
// fulfilled when it is raised with the stepper at 0 mm or below; nothing while the stepper
// moves or when it stands above 0 mm.
#pragma once

#include <cstdint>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"

namespace PFPVX1 {

class IPresserFootStepper;

class CPFPConditionController : public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender {
public:
    static constexpr std::int32_t kClearanceItem = 31;

    void setStepper(IPresserFootStepper* stepper) { m_stepper = stepper; }
    void update(bool overlift);
    bool getOverlift() const { return m_overlift; }

private:
    bool m_overlift = false;
    IPresserFootStepper* m_stepper = nullptr;
};

}  // namespace PFPVX1

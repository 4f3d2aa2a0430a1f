/*
 * Turns the overlift state and the stepper position into a condition message. The state is stored
 * first, so getOverlift is current even when nothing is sent.
 */
#include "machine/PFPVX1/CPFPConditionController.h"

#include "machine/PFPVX1/IPresserFootStepper.h"

namespace PFPVX1 {

void CPFPConditionController::update(bool overlift)
{
    m_overlift = overlift;
    if (m_stepper == nullptr) return;
    double mm = 0.0;
    // A call during a move is not made up for later; update has to be called again after the stop.
    if (!m_stepper->getPositionMm(mm)) return;
    if (!overlift) {
        send(kClearanceItem, true, false);
    } else if (mm <= 0.0) {
        send(kClearanceItem, false, false);
    }
}

}  // namespace PFPVX1

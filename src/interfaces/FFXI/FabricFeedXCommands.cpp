/*
 * Turns millimetres into steps for a move and the last position into millimetres for a push, both
 * through the last work-feed state.
 */
#include "interfaces/FFXI/FabricFeedXCommands.h"

#include "framework/TCSI/TraceLevels.h"

namespace FFXI {

bool CCmdFFXSetWorkFeedMm::findTarget(std::int32_t& target)
{
    const AXIS::Steps steps = CMsgFFXWorkFeedStateChanged::convertMmToSteps(m_mm);
    // Without a conversion, target stays unset and no target is reported.
    if (steps.isNull()) {
        trace("FFX not yet initialized. Missing CMsgFFXWorkFeedStateChanged", TCSI::Level::Error);
        return false;
    }
    target = steps.getValue();
    return true;
}

bool CCmdFFXPushPositionMm::currentPosition(float& mm)
{
    const MMU::CRcPtrConst<CMsgFFXWorkFeedStateChanged> last = CMsgFFXWorkFeedStateChanged::getLastMessage();
    if (last.isNull() || last->position().isNull()) return false;
    // A failed conversion also makes this answer false.
    return last->mapping().toMm(last->position().getValue(), mm);
}

}  // namespace FFXI

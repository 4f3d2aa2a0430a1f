/*
 * Finds the targets of the needle position's moves and reads its current position back in
 * millimetres. Each findTarget reports false when no step target can be had, and sets the target
 * only from a usable value. Storing and pushing the position share one helper that works from the
 * last state message.
 */
#include "interfaces/NPXI/NeedlePositionCommands.h"

#include "commands/CMDI/CCmdSession.h"

namespace NPXI {

namespace {

// The position of the last state in millimetres; false without one.
bool currentMm(float& mm)
{
    const MMU::CRcPtrConst<CMsgNPXStateChanged> last = CMsgNPXStateChanged::getLastMessage();
    // A state can exist while its position is still null, so both are tested before the mapping is
    // used.
    if (last.isNull() || last->position().isNull()) return false;
    return last->mapping().toMm(last->position().getValue(), mm);
}

}  // namespace

bool CCmdNPXMoveToPositionMm::findTarget(std::int32_t& target)
{
    const AXIS::Steps steps = CMsgNPXStateChanged::convertMmToSteps(m_mm);
    if (steps.isNull()) return false;
    target = steps.getValue();
    return true;
}

bool CNPXMoveToVariableCmd::readVariable(double& value)
{
    // Reading passes false and accepts a null context, which counts as a missing variable; execute
    // passes true and uses the context unchecked.
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    return variables != nullptr && variables->getVariable(m_variable, value);
}

bool CCmdNPXMoveToVariableMm::findTarget(std::int32_t& target)
{
    double mm = 0.0;
    if (!readVariable(mm)) return false;
    const AXIS::Steps steps = CMsgNPXStateChanged::convertMmToSteps(static_cast<float>(mm));
    if (steps.isNull()) return false;
    target = steps.getValue();
    return true;
}

bool CCmdNPXMoveToVariableSteps::findTarget(std::int32_t& target)
{
    double steps = 0.0;
    return readVariable(steps) && AXIS::truncateToSteps(steps, target);
}

void CCmdNPXPositionMmToVariable::execute()
{
    float mm = 0.0F;
    // An empty variable name fails with this same text, even when a state is present.
    if (m_variable.empty() || !currentMm(mm)) {
        failWith("NPX not yet initialized. Missing CMsgNPXStateChanged");
        return;
    }
    getSession()->getVariableContext(true)->setVariable(m_variable, mm);
    notifySuccessful();
}

bool CCmdNPXPushPositionMm::currentPosition(float& mm)
{
    return currentMm(mm);
}

}  // namespace NPXI

/*
 * Builds actions whose ids and values are fixed at construction, so the value passed to execute
 * plays no part. Both kinds look up the parameter's type at each execution to pick the form of the
 * request.
 */
#include "ui/UICUtil/CUIActionAlterParameterFactory.h"

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICUtil/CUIActionAlterParameter.h"

namespace UICUtil {

void CUIActionAlterParameterFactory::CActionChangeParameter::execute(float)
{
    // Shares the type conversion with CUIActionChangeParameter, so both kinds of change action
    // treat a value alike.
    CUIActionChangeParameter::sendTyped(*this, m_id, m_value);
}

CUIActionAlterParameterFactory::CActionIncrementParameter::CActionIncrementParameter(std::int32_t firstId, float firstStep,
                                                                                     std::int32_t secondId, float secondStep)
    : m_ids{firstId, secondId}, m_steps{firstStep, secondStep}
{
}

void CUIActionAlterParameterFactory::CActionIncrementParameter::execute(float)
{
    for (int i = 0; i < 2; ++i) {
        // Each id is tested by itself, so the first pair may be left out as well as the second.
        if (m_ids[i] != -1) step(m_ids[i], m_steps[i]);
    }
}

void CUIActionAlterParameterFactory::CActionIncrementParameter::step(std::int32_t id, float step)
{
    if (PARI::CParamInfo::getType(id) == PARI::CVariant::Long) {
        // A long parameter moves in whole units: a step of 1.8 sends 1, -1.8 sends -1, and 0.2
        // sends 0.
        sendIncrement(id, PARI::CVariant::truncateToLong(step));
    } else {
        sendFloatIncrement(id, step);
    }
}

UICI::IUIAction* CUIActionAlterParameterFactory::createChangeAction(std::int32_t id, float value)
{
    return new CActionChangeParameter(id, value);
}

UICI::IUIAction* CUIActionAlterParameterFactory::createIncrementAction(std::int32_t firstId, float firstStep,
                                                                       std::int32_t secondId, float secondStep)
{
    return new CActionIncrementParameter(firstId, firstStep, secondId, secondStep);
}

void CUIActionAlterParameterFactory::terminate()
{
    // Requires a factory made with new, and nobody may use it afterwards. Actions already handed
    // out hold no pointer to it and live on.
    delete this;
}

}  // namespace UICUtil

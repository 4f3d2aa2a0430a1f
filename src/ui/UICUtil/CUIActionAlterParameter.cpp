/*
 * Turns an execution into a change request for one parameter. The base class holds the id, the
 * on/off state and the choice between fixed and passed value; the derived classes test the state,
 * then send.
 */
#include "ui/UICUtil/CUIActionAlterParameter.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CVariant.h"

namespace UICUtil {

CUIActionAlterParameter::CUIActionAlterParameter(std::int32_t id) : m_id(id), m_usesArgument(true) {}

CUIActionAlterParameter::CUIActionAlterParameter(std::int32_t id, float fixedValue)
    : m_id(id), m_fixedValue(fixedValue), m_usesArgument(false)
{
}

bool CUIActionAlterParameter::create()
{
    m_enabled = false;
    // This reference keeps the action alive while it is a thing; terminate must follow to balance
    // it.
    UICI::IUIAction::addRef();
    return true;
}

void CUIActionAlterParameter::deinitialize(UICI::CUIConfirmationTokenPtr)
{
    m_enabled = false;
}

void CUIActionAlterParameter::initialize(UICI::CUIConfirmationTokenPtr)
{
    m_enabled = true;
}

bool CUIActionAlterParameter::connect()
{
    return true;
}

void CUIActionAlterParameter::terminate()
{
    // May drop the last reference, so no member may be touched after it.
    UICI::IUIAction::release();
}

CUIActionChangeParameter::CUIActionChangeParameter(std::int32_t id) : CUIActionAlterParameter(id)
{
    QEL_ASSERT(accepts(id));
}

CUIActionChangeParameter::CUIActionChangeParameter(std::int32_t id, float fixedValue) : CUIActionAlterParameter(id, fixedValue)
{
    QEL_ASSERT(accepts(id));
}

bool CUIActionChangeParameter::accepts(std::int32_t id)
{
    // The same three types that sendTyped sends in their own form.
    const std::uint32_t type = PARI::CParamInfo::getType(id);
    return type == PARI::CVariant::Bool || type == PARI::CVariant::Long || type == PARI::CVariant::Float;
}

void CUIActionChangeParameter::sendTyped(PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender& sender, std::int32_t id,
                                         float value)
{
    // For a value of 2.9 a bool gets true, a long 2 and a float 2.9; for -2.9 they get false, -2
    // and -2.9.
    switch (PARI::CParamInfo::getType(id)) {
    case PARI::CVariant::Bool: sender.sendBool(id, value > 0.0f); break;
    case PARI::CVariant::Long: sender.sendLong(id, PARI::CVariant::truncateToLong(value)); break;
    default: sender.sendFloat(id, value); break;
    }
}

void CUIActionChangeParameter::execute(float value)
{
    if (!isEnabled()) return;
    sendTyped(*this, getParameterId(), chosen(value));
}

void CUIActionIncrementParameter::execute(float value)
{
    if (!isEnabled()) return;
    // Sent as a float step whatever the parameter's type, with no type check at construction.
    sendFloatIncrement(getParameterId(), chosen(value));
}

}  // namespace UICUtil

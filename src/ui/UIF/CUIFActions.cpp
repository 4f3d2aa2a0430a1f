/*
 * Both actions ignore the widget passed in and write through setValue, after checking their model
 * pointers for null.
 */
#include "ui/UIF/CUIFActions.h"

namespace UIF {

void CUIFActionSelectValue::execute(PegThing*)
{
    if (CUIFValueModel* target = m_target.get()) target->setValue(m_value);
}

void CUIFActionSelectValueFromModel::execute(PegThing*)
{
    if (m_target.isNull() || m_source.isNull()) return;
    m_target->setValue(m_source->getValue());
}

}  // namespace UIF

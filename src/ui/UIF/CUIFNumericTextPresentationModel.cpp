/*
 * Turns a number model into a text model: a change of the source rewrites the buffer first and
 * notifies second, so observers read the new text.
 */
#include "ui/UIF/CUIFNumericTextPresentationModel.h"

#include <cmath>
#include <cstdio>

#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFDerivedValueModels.h"

namespace UIF {

CUIFNumericTextPresentationModel::CUIFNumericTextPresentationModel(CUIFValueModel* source, const char* format, float step)
    : m_source(source), m_format(format), m_step(step), m_provider(new CUIFSimpleTextProvider(m_text, false))
{
    QEL_ASSERT(source != nullptr);
    QEL_ASSERT(format != nullptr);
    updateText();
    source->attach(this);
}

CUIFNumericTextPresentationModel::~CUIFNumericTextPresentationModel()
{
    // The source is counted and may outlive this object, so it must drop the pointer.
    m_source->detach(this);
}

void CUIFNumericTextPresentationModel::onModelChanged()
{
    updateText();
    notifyAll();
}

void CUIFNumericTextPresentationModel::updateText()
{
    const double value = snapToStep(m_source->getValue(), m_step);
    // NaN and the infinities have no digits to show.
    if (!std::isfinite(value)) {
        m_text[0] = '\0';
        return;
    }
    // With "%.0f KB", a snapped value of 12 gives "12 KB".
    std::snprintf(m_text, sizeof m_text, m_format, value);
}

}  // namespace UIF

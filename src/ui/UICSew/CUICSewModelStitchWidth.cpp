/*
 * Turns the scale parameter 215 into a stitch width and its text. A change in either range reaches
 * CModelScaleX, which works out the machine range again and notifies the outer model; that
 * rebuilds its text and notifies its own listeners. Until create has run, and after terminate,
 * there is no range model and the value is 0.
 */
#include "ui/UICSew/CUICSewModelStitchWidth.h"

#include <algorithm>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "ui/UICSew/SewTexts.h"

namespace UICSew {

CUICSewModelStitchWidth::CModelScaleX::CModelScaleX(UICI::CUIParameters* parameters)
{
    QEL_ASSERT(parameters != nullptr);
    m_footRange.bind(parameters, 359, this);
    m_machine.bind(parameters, 196, this);
    computeMachineRange();
}

CUICSewModelStitchWidth::CModelScaleX::~CModelScaleX()
{
    m_footRange.unbind(this);
    m_machine.unbind(this);
}

void CUICSewModelStitchWidth::CModelScaleX::computeMachineRange()
{
    UICI::CUIParamAdapter* machine = m_machine.get();
    m_machineRange = machine != nullptr ? machine->getMax() - machine->getMin() : 0.0f;
    // A range of 1 or less, such as the 0 of a missing adapter, counts as unknown and becomes 5.5.
    if (m_machineRange <= 1.0f) m_machineRange = 5.5f;
}

void CUICSewModelStitchWidth::CModelScaleX::onModelChanged()
{
    computeMachineRange();
    notifyAll();
}

// The smaller of foot and machine range is rounded up to the next step: a foot range of 7 on a
// machine range of 9 gives 9.
float CUICSewModelStitchWidth::CModelScaleX::getValue()
{
    UICI::CUIParamAdapter* foot = m_footRange.get();
    float w = foot != nullptr ? foot->getMax() - foot->getMin() : 0.0f;
    if (m_machineRange < w) w = m_machineRange;
    if (w <= 5.5f) return 5.5f;
    if (w <= 9.0f) return 9.0f;
    return 11.0f;
}

CUICSewModelStitchWidth::CUICSewModelStitchWidth(UICI::CUIParameters* parameters) : m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
    s_instance = this;
}

CUICSewModelStitchWidth::~CUICSewModelStitchWidth()
{
    m_scale.unbind(this);
    if (!m_range.isNull()) m_range->detach(this);
    if (s_instance == this) s_instance = nullptr;
}

bool CUICSewModelStitchWidth::create()
{
    UIF::CUIFValueModel::addRef();
    m_scale.bind(m_parameters, 215, this);
    m_range = new CModelScaleX(m_parameters);
    m_range->attach(this);
    computeText();
    return true;
}

void CUICSewModelStitchWidth::terminate()
{
    m_scale.unbind(this);
    if (!m_range.isNull()) {
        m_range->detach(this);
        m_range = nullptr;
    }
    // Comes last, because it may give up the final reference to this object.
    UIF::CUIFValueModel::release();
}

float CUICSewModelStitchWidth::getMax()
{
    return !m_range.isNull() ? m_range->getValue() : 0.0f;
}

float CUICSewModelStitchWidth::getValue()
{
    const float x = m_scale.get() != nullptr ? m_scale.get()->getValue() : 0.0f;
    const float r = !m_range.isNull() ? m_range->getMax() : 0.0f;
    // The scale counts against the machine's range, then the foot caps it: 0.8 of 9 is 7.2, but
    // 5.5 with a narrow foot.
    return std::min(getMax(), x * r);
}

float CUICSewModelStitchWidth::getDefault()
{
    const float x = m_scale.get() != nullptr ? m_scale.get()->getDefault() : 0.0f;
    return x * (!m_range.isNull() ? m_range->getMax() : 0.0f);
}

UIF::IUIFTextProvider* CUICSewModelStitchWidth::getValueTextProvider()
{
    if (m_textProvider.isNull()) m_textProvider = new UIF::CUIFSimpleTextProvider(m_text, false);
    return m_textProvider.get();
}

void CUICSewModelStitchWidth::onModelChanged()
{
    computeText();
    notifyAll();
}

void CUICSewModelStitchWidth::computeText()
{
    const float x = m_scale.get() != nullptr ? m_scale.get()->getValue() : 0.0f;
    const std::string text = stitchWidthText(x, !m_range.isNull() ? m_range->getMax() : 0.0f, getMax());
    std::strncpy(m_text, text.c_str(), sizeof m_text - 1);
    // strncpy writes no terminator when the text fills its 19 characters.
    m_text[sizeof m_text - 1] = '\0';
}

}  // namespace UICSew

/*
 * Formats the stitch length from parameters 216 and 227 into the buffer that the base class was
 * given as its text. The text is made in create and remade before listeners are notified.
 */
#include "ui/UICSew/CUICSewModelStitchLength.h"

#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "ui/UICSew/SewTexts.h"

namespace UICSew {

CUICSewModelStitchLength::CUICSewModelStitchLength(UICI::CUIParameters* parameters)
    : UIF::CUIFSimpleTextPresentationModel(m_text, false), m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
    s_instance = this;
}

CUICSewModelStitchLength::~CUICSewModelStitchLength()
{
    m_scale.unbind(this);
    m_measure.unbind(this);
    // Cleared only if it still points here, so a newer instance stays registered.
    if (s_instance == this) s_instance = nullptr;
}

bool CUICSewModelStitchLength::create()
{
    UIF::CUIFSimpleTextPresentationModel::addRef();
    m_scale.bind(m_parameters, 216, this);
    m_measure.bind(m_parameters, 227, this);
    computeText();
    return true;
}

void CUICSewModelStitchLength::terminate()
{
    m_scale.unbind(this);
    m_measure.unbind(this);
    UIF::CUIFSimpleTextPresentationModel::release();
}

void CUICSewModelStitchLength::onModelChanged()
{
    computeText();
    notifyAll();
}

void CUICSewModelStitchLength::computeText()
{
    const float y = m_scale.get() != nullptr ? m_scale.get()->getValue() : 0.0f;
    // Takes the maximum of 227, not its value; a missing adapter counts as 0.
    const float m = m_measure.get() != nullptr ? m_measure.get()->getMax() : 0.0f;
    const std::string text = stitchLengthText(y, m);
    std::strncpy(m_text, text.c_str(), sizeof m_text - 1);
    // strncpy adds no terminator when the text fills the buffer.
    m_text[sizeof m_text - 1] = '\0';
}

}  // namespace UICSew

/*
 * Computes a warning level from four bound parameters and keeps it in m_warning, from which the
 * value, active and selected states are read. It is computed once in create and again on each
 * change.
 */
#include "ui/UICSew/CUICSewModelPresserFootWarning.h"

#include "framework/TCSI/Assertion.h"

namespace UICSew {

CUICSewModelPresserFootWarning::CUICSewModelPresserFootWarning(UICI::CUIParameters* parameters) : m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
}

CUICSewModelPresserFootWarning::~CUICSewModelPresserFootWarning()
{
    unbindAll();
}

void CUICSewModelPresserFootWarning::unbindAll()
{
    m_recognized.unbind(this);
    m_level.unbind(this);
    m_footUpperFeed.unbind(this);
    m_upperFeedOn.unbind(this);
}

bool CUICSewModelPresserFootWarning::create()
{
    UIF::CUIFValueModel::addRef();
    m_recognized.bind(m_parameters, 369, this);
    m_level.bind(m_parameters, 178, this);
    m_footUpperFeed.bind(m_parameters, 357, this);
    m_upperFeedOn.bind(m_parameters, 325, this);
    computeWarning();
    return true;
}

void CUICSewModelPresserFootWarning::terminate()
{
    unbindAll();
    UIF::CUIFValueModel::release();
}

void CUICSewModelPresserFootWarning::onModelChanged()
{
    // Computed before notifying, so that listeners read the new level.
    computeWarning();
    notifyAll();
}

// With 357 at 0 and 325 at 1 the result is 2, even if 369 is 0 as well. A warning is skipped
// unless both its adapters are visible.
void CUICSewModelPresserFootWarning::computeWarning()
{
    m_warning = 0;
    if (m_footUpperFeed.visible() && m_upperFeedOn.visible() && m_footUpperFeed.get()->getValue() != 1.0f &&
        m_upperFeedOn.get()->getValue() == 1.0f) {
        m_warning = 2;
    } else if (m_recognized.visible() && m_level.visible() && m_recognized.get()->getValue() == 0.0f &&
               m_level.get()->getValue() > 0.0f) {
        m_warning = 1;
    }
}

}  // namespace UICSew

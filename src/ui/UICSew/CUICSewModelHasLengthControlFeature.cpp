/*
 * Ties a yes/no value model to parameters 82 and 123: create takes a reference on the model and
 * binds both, and terminate undoes this in the same order.
 */
#include "ui/UICSew/CUICSewModelHasLengthControlFeature.h"

#include "framework/TCSI/Assertion.h"

namespace UICSew {

CUICSewModelHasLengthControlFeature::CUICSewModelHasLengthControlFeature(UICI::CUIParameters* parameters)
    : m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
}

CUICSewModelHasLengthControlFeature::~CUICSewModelHasLengthControlFeature()
{
    // The bindings hold this object as their callback, so they are undone here too.
    m_mode.unbind(this);
    m_counter.unbind(this);
}

bool CUICSewModelHasLengthControlFeature::create()
{
    UIF::CUIFValueModel::addRef();
    m_mode.bind(m_parameters, 82, this);
    m_counter.bind(m_parameters, 123, this);
    return true;
}

void CUICSewModelHasLengthControlFeature::terminate()
{
    m_mode.unbind(this);
    m_counter.unbind(this);
    UIF::CUIFValueModel::release();
}

}  // namespace UICSew

/*
 * Supplies the neutral base of a value model and two helpers that read through it. getValue is the
 * root: getNumericValue and getSelectedItemModel both derive from it, so a subclass overriding
 * getValue and getItemModel gets a working numeric provider and selected entry. The selected-entry
 * model keeps no answers of its own; it forwards each query to the current entry and passes the
 * source's change notices on to its own watchers.
 */
#include "ui/UIF/CUIFValueModel.h"

#include "framework/TCSI/Assertion.h"

namespace UIF {

CUIFValueModel::CUIFNumericValueProvider::CUIFNumericValueProvider(CUIFValueModel* model) : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

float CUIFValueModel::CUIFNumericValueProvider::getValue()
{
    return m_model->getNumericValue();
}

CUIFValueModel::CUIFSelectedModel::CUIFSelectedModel(CUIFValueModel* source) : m_source(source)
{
    QEL_ASSERT(source != nullptr);
    // Pairs with the detach in the destructor, where the counted m_source is still held because
    // members are released only after the body.
    source->attach(this);
}

CUIFValueModel::CUIFSelectedModel::~CUIFSelectedModel()
{
    m_source->detach(this);
}

CUIFPresentationModel* CUIFValueModel::CUIFSelectedModel::item()
{
    // May be null, so each caller needs its own fallback.
    return m_source->getSelectedItemModel();
}

IUIFBitmapProvider* CUIFValueModel::CUIFSelectedModel::getBitmapProvider()
{
    CUIFPresentationModel* entry = item();
    return entry ? entry->getBitmapProvider() : nullptr;
}

IUIFNumericValueProvider* CUIFValueModel::CUIFSelectedModel::getNumericValueProvider()
{
    CUIFPresentationModel* entry = item();
    return entry ? entry->getNumericValueProvider() : nullptr;
}

IUIFTextProvider* CUIFValueModel::CUIFSelectedModel::getValueTextProvider()
{
    CUIFPresentationModel* entry = item();
    return entry ? entry->getValueTextProvider() : nullptr;
}

const char* CUIFValueModel::CUIFSelectedModel::getHelpTopic()
{
    CUIFPresentationModel* entry = item();
    return entry ? entry->getHelpTopic() : nullptr;
}

bool CUIFValueModel::CUIFSelectedModel::isActive()
{
    CUIFPresentationModel* entry = item();
    return entry ? entry->isActive() : true;
}

bool CUIFValueModel::CUIFSelectedModel::isVisible()
{
    CUIFPresentationModel* entry = item();
    return entry ? entry->isVisible() : false;
}

IUIFNumericValueProvider* CUIFValueModel::getNumericValueProvider()
{
    // The provider points back without a count, since counting would form a cycle that keeps both
    // alive; it must not be read after its model is gone.
    if (m_numericProvider.isNull()) m_numericProvider = new CUIFNumericValueProvider(this);
    return m_numericProvider.get();
}

float CUIFValueModel::getDefault()
{
    return 0.0f;
}

float CUIFValueModel::getMax()
{
    return 0.0f;
}

float CUIFValueModel::getMin()
{
    return 0.0f;
}

CUIFPresentationModel* CUIFValueModel::getItemModel(float)
{
    return nullptr;
}

float CUIFValueModel::getNumericValue()
{
    return getValue();
}

CUIFPresentationModel* CUIFValueModel::getSelectedItemModel()
{
    // With value 2 this asks for getItemModel(2).
    return getItemModel(getValue());
}

float CUIFValueModel::getValue()
{
    return 0.0f;
}

void CUIFValueModel::setValue(float) {}

void CUIFValueModel::setDefault(float) {}

void CUIFValueModel::setMax(float) {}

void CUIFValueModel::setMin(float) {}

}  // namespace UIF

/*
 * Computes the numbers and flags of value models from their sources at the moment they are asked.
 * Constructors attach the model to its sources and destructors detach it, so a source's change
 * passes through onModelChanged to the model's own observers. The combined and selected models
 * accept a missing source and answer fixed values for it, while the snapped model insists on one.
 */
#include "ui/UIF/CUIFDerivedValueModels.h"

#include <cmath>

#include "framework/TCSI/Assertion.h"

namespace UIF {

float snapToStep(float value, float step)
{
    if (step == 0.0f) return value;
    // Half a step is added away from zero, then the fraction is cut: 12.4 with step 5 gives 14.9 /
    // 5 = 2.98, so 2 and 10.
    const float half = value >= 0.0f ? value + step / 2 : value - step / 2;
    const float quotient = std::trunc(half / step);
    // Also catches -0: -1 with step 5 gives -3.5 / 5 = -0.7, which is cut to -0.
    if (quotient == 0.0f) return 0.0f;
    return quotient * step;
}

namespace {

void attachTo(CUIFModel* model, CUIFModelCB* observer)
{
    if (model) model->attach(observer);
}

void detachFrom(CUIFModel* model, CUIFModelCB* observer)
{
    if (model) model->detach(observer);
}

}  // namespace

CUIFCombinedValueModel::CUIFCombinedValueModel(CUIFValueModel* a, CUIFValueModel* b) : m_a(a), m_b(b)
{
    attachTo(a, this);
    attachTo(b, this);
}

CUIFCombinedValueModel::~CUIFCombinedValueModel()
{
    // The reference-counted members still hold the sources here, because members are released
    // after the destructor body.
    detachFrom(m_a.get(), this);
    detachFrom(m_b.get(), this);
}

IUIFBitmapProvider* CUIFCombinedValueModel::getBitmapProvider()
{
    return m_a.isNull() ? nullptr : m_a->getBitmapProvider();
}

bool CUIFCombinedValueModel::flag(bool (CUIFPresentationModel::*get)(), bool withoutA)
{
    if (m_a.isNull()) return withoutA;
    // B is asked only when A answers false; the call through the member pointer still reaches the
    // overriding method.
    if ((m_a.get()->*get)()) return true;
    return !m_b.isNull() && (m_b.get()->*get)();
}

bool CUIFCombinedValueModel::isActive()
{
    return flag(&CUIFPresentationModel::isActive, false);
}

bool CUIFCombinedValueModel::isEnabled()
{
    return flag(&CUIFPresentationModel::isEnabled, false);
}

bool CUIFCombinedValueModel::isSelected()
{
    return flag(&CUIFPresentationModel::isSelected, false);
}

bool CUIFCombinedValueModel::isVisible()
{
    return flag(&CUIFPresentationModel::isVisible, true);
}

float CUIFMultipliedValueModel::getValue()
{
    float value = a() ? a()->getValue() * m_factor : 0.0f;
    if (b()) value *= b()->getValue();
    return value;
}

float CUIFMultipliedValueModel::getMax()
{
    // A factor not above 0 turns the range round: A from 1 to 10 with factor -2 gives a maximum of
    // -2 and a minimum of -20.
    float value = a() ? (m_factor > 0.0f ? a()->getMax() : a()->getMin()) * m_factor : 0.0f;
    if (b()) value *= b()->getMax();
    return value;
}

float CUIFMultipliedValueModel::getMin()
{
    float value = a() ? (m_factor > 0.0f ? a()->getMin() : a()->getMax()) * m_factor : 0.0f;
    if (b()) value *= b()->getMin();
    return value;
}

float CUIFIncrementedValueModel::getValue()
{
    float value = m_increment;
    if (a()) value += a()->getValue();
    if (b()) value += b()->getValue();
    return value;
}

float CUIFIncrementedValueModel::getMax()
{
    if (!a()) return 0.0f;
    float value = a()->getMax() + m_increment;
    if (b()) value += b()->getMax();
    return value;
}

float CUIFIncrementedValueModel::getMin()
{
    if (!a()) return 0.0f;
    float value = a()->getMin() + m_increment;
    if (b()) value += b()->getMin();
    return value;
}

CUIFSnappedValueModel::CUIFSnappedValueModel(CUIFValueModel* source, float step) : m_source(source), m_step(step)
{
    // The inline getters use the source without a null test and rely on this check.
    QEL_ASSERT(source != nullptr);
    source->attach(this);
}

CUIFSnappedValueModel::~CUIFSnappedValueModel()
{
    m_source->detach(this);
}

CUIFSelectedValueModel::CUIFSelectedValueModel(CUIFPresentationModel* source, int mode) : m_source(source), m_mode(mode)
{
    attachTo(source, this);
}

CUIFSelectedValueModel::~CUIFSelectedValueModel()
{
    detachFrom(m_source.get(), this);
}

IUIFBitmapProvider* CUIFSelectedValueModel::getBitmapProvider()
{
    return m_source.isNull() ? nullptr : m_source->getBitmapProvider();
}

IUIFTextProvider* CUIFSelectedValueModel::getValueTextProvider()
{
    return m_source.isNull() ? nullptr : m_source->getValueTextProvider();
}

float CUIFSelectedValueModel::getValue()
{
    if (m_source.isNull()) return 0.0f;
    const bool on = m_mode == 0 ? m_source->isSelected() : m_source->isActive();
    return on ? 1.0f : 0.0f;
}

bool CUIFSelectedValueModel::isEnabled()
{
    return !m_source.isNull() && m_source->isEnabled();
}

bool CUIFSelectedValueModel::isSelected()
{
    return !m_source.isNull() && m_source->isSelected();
}

bool CUIFSelectedValueModel::isVisible()
{
    // A missing source counts as not visible here, unlike in the combined models, which stay
    // visible without A.
    return !m_source.isNull() && m_source->isVisible();
}

}  // namespace UIF

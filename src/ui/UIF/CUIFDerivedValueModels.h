// Value models that compute their number from other models and follow them as observers: the
// product and the sum of two models (or of one and a constant), a model rounded to a step, and
// a 0/1 view of a presentation model's flag. Each holds and observes its sources from its
// constructor to its destructor and notifies its own observers whenever a source does; nothing
// is cached, every answer is computed when asked. The read-only ones ignore the setters.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UIF {

// Rounds to the nearest multiple of the step, halves away from zero (step 5: 7.4 -> 5,
// 7.5 -> 10, -7.5 -> -10); a zero is always +0. A step of 0 leaves the value as it is.
float snapToStep(float value, float step);

// The common part of the product and the sum: sources A and B (either may be null). Flags come
// from A, or from B when A's is false; without A: not active, enabled or selected, but visible.
class CUIFCombinedValueModel : public CUIFValueModel, public CUIFModelCB {
public:
    ~CUIFCombinedValueModel() override;

    IUIFBitmapProvider* getBitmapProvider() override;
    float getDefault() override { return 0.0f; }
    bool isActive() override;
    bool isEnabled() override;
    bool isSelected() override;
    bool isVisible() override;
    void onModelChanged() override { notifyAll(); }

protected:
    CUIFCombinedValueModel(CUIFValueModel* a, CUIFValueModel* b);

    CUIFValueModel* a() const { return m_a.get(); }
    CUIFValueModel* b() const { return m_b.get(); }

private:
    bool flag(bool (CUIFPresentationModel::*get)(), bool withoutA);

    MMU::CRcPtr<CUIFValueModel> m_a;
    MMU::CRcPtr<CUIFValueModel> m_b;
};

// (A x factor) x B; the bounds take A's minimum as the maximum for a factor not above 0.
class CUIFMultipliedValueModel : public CUIFCombinedValueModel {
public:
    CUIFMultipliedValueModel(CUIFValueModel* a, float factor) : CUIFCombinedValueModel(a, nullptr), m_factor(factor) {}
    CUIFMultipliedValueModel(CUIFValueModel* a, CUIFValueModel* b) : CUIFCombinedValueModel(a, b) {}

    float getValue() override;
    float getMax() override;
    float getMin() override;

private:
    float m_factor = 1.0f;
};

// increment + A + B.
class CUIFIncrementedValueModel : public CUIFCombinedValueModel {
public:
    CUIFIncrementedValueModel(CUIFValueModel* a, float increment) : CUIFCombinedValueModel(a, nullptr), m_increment(increment) {}
    CUIFIncrementedValueModel(CUIFValueModel* a, CUIFValueModel* b) : CUIFCombinedValueModel(a, b) {}

    float getValue() override;
    float getMax() override;
    float getMin() override;

private:
    float m_increment = 0.0f;
};

// The source rounded to the step; setValue writes the rounded value into the source.
class CUIFSnappedValueModel : public CUIFValueModel, public CUIFModelCB {
public:
    // A failed check without a source.
    CUIFSnappedValueModel(CUIFValueModel* source, float step);
    ~CUIFSnappedValueModel() override;

    IUIFBitmapProvider* getBitmapProvider() override { return m_source->getBitmapProvider(); }
    const char* getHelpTopic() override { return m_source->getHelpTopic(); }
    float getValue() override { return snapToStep(m_source->getValue(), m_step); }
    float getMax() override { return snapToStep(m_source->getMax(), m_step); }
    float getMin() override { return snapToStep(m_source->getMin(), m_step); }
    float getDefault() override { return snapToStep(m_source->getDefault(), m_step); }
    void setValue(float value) override { m_source->setValue(snapToStep(value, m_step)); }
    bool isActive() override { return m_source->isActive(); }
    bool isEnabled() override { return m_source->isEnabled(); }
    bool isSelected() override { return getValue() != getDefault(); }
    bool isVisible() override { return m_source->isVisible(); }
    void onModelChanged() override { notifyAll(); }

private:
    MMU::CRcPtr<CUIFValueModel> m_source;
    float m_step;
};

// 1 while the source is selected (mode 0) or active (other modes), else 0; bounds 0 to 1.
class CUIFSelectedValueModel : public CUIFValueModel, public CUIFModelCB {
public:
    CUIFSelectedValueModel(CUIFPresentationModel* source, int mode);
    ~CUIFSelectedValueModel() override;

    IUIFBitmapProvider* getBitmapProvider() override;
    IUIFTextProvider* getValueTextProvider() override;
    float getValue() override;
    float getMax() override { return 1.0f; }
    float getMin() override { return 0.0f; }
    bool isEnabled() override;
    bool isSelected() override;
    bool isVisible() override;
    void onModelChanged() override { notifyAll(); }

private:
    MMU::CRcPtr<CUIFPresentationModel> m_source;
    int m_mode;
};

}  // namespace UIF

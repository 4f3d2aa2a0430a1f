// A presentation model that carries a number with a default, a minimum and a maximum (a slider
// position, the page of a card deck, the selected entry of a list). The defaults answer 0 and
// ignore the setters; getNumericValueProvider answers one provider, made on the first request,
// that reads getNumericValue.
//
// CUIFSelectedModel presents the selected entry of a list model: every answer comes from the
// source's selected item model, asked afresh each time.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFNumericValueProvider.h"

namespace UIF {

class CUIFValueModel : public CUIFPresentationModel {
public:
    class CUIFNumericValueProvider : public IUIFNumericValueProvider {
    public:
        // A failed check without a model; the model is not counted (it holds the provider).
        explicit CUIFNumericValueProvider(CUIFValueModel* model);
        float getValue() override;

    private:
        CUIFValueModel* m_model;
    };

    class CUIFSelectedModel : public CUIFPresentationModel, public CUIFModelCB {
    public:
        // Holds and observes the source (a failed check without one).
        explicit CUIFSelectedModel(CUIFValueModel* source);
        ~CUIFSelectedModel() override;

        IUIFBitmapProvider* getBitmapProvider() override;
        IUIFNumericValueProvider* getNumericValueProvider() override;
        IUIFTextProvider* getValueTextProvider() override;
        const char* getHelpTopic() override;
        // True without an item.
        bool isActive() override;
        // False without an item.
        bool isVisible() override;
        void onModelChanged() override { notifyAll(); }

    private:
        CUIFPresentationModel* item();

        MMU::CRcPtr<CUIFValueModel> m_source;
    };

    IUIFNumericValueProvider* getNumericValueProvider() override;

    virtual float getDefault();
    virtual float getMax();
    virtual float getMin();
    // The presentation model of the list entry with that index; null here.
    virtual CUIFPresentationModel* getItemModel(float value);
    virtual float getNumericValue();
    virtual CUIFPresentationModel* getSelectedItemModel();
    virtual float getValue();
    virtual void setValue(float value);
    virtual void setDefault(float value);
    virtual void setMax(float value);
    virtual void setMin(float value);

private:
    MMU::CRcPtr<CUIFNumericValueProvider> m_numericProvider;
};

// The stored value model: value 0 (or the one given), default 0, minimum 0, maximum 1, enabled
// and visible. A setter stores and notifies only a number or flag that differs from the stored
// one; nothing is clamped (callers keep values within the bounds). Selected while the value
// differs from the default; never active.
class CUIFDefaultValueModel : public CUIFValueModel {
public:
    CUIFDefaultValueModel() = default;
    explicit CUIFDefaultValueModel(float value) : m_value(value) {}

    float getValue() override { return m_value; }
    float getDefault() override { return m_default; }
    float getMin() override { return m_min; }
    float getMax() override { return m_max; }
    bool isEnabled() override { return m_enabled; }
    bool isVisible() override { return m_visible; }
    bool isSelected() override { return m_value != m_default; }
    void setValue(float value) override { store(m_value, value); }
    void setDefault(float value) override { store(m_default, value); }
    void setMax(float value) override { store(m_max, value); }
    void setMin(float value) override { store(m_min, value); }
    void setEnabled(bool enabled) override { store(m_enabled, enabled); }
    void setVisible(bool visible) override { store(m_visible, visible); }

private:
    template <class T>
    void store(T& field, T value)
    {
        if (field == value) return;
        field = value;
        notifyAll();
    }

    float m_value = 0.0f;
    float m_default = 0.0f;
    float m_min = 0.0f;
    float m_max = 1.0f;
    bool m_enabled = true;
    bool m_visible = true;
};

}  // namespace UIF

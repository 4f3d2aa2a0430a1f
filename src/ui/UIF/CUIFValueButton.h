// A button that changes a value model (its own default value model when made without one):
// mode 0 adds the step (accelerated while a key is held: the repeat count picks a factor of
// 1, 1, 1, 2, 3, 4, 6, 8, 9, then 10), wrapping at the ends or clamping; mode 1 sets a fixed
// value (a row of such buttons is a radio-button row: the one whose value is set shows
// selected); mode 2 resets the value to its default (also on a long press). It is disabled
// where a click could change nothing. Value buttons come from a pool of their own, which takes
// exactly their size, and cannot be cloned.
#pragma once

#include <cstddef>

#include "framework/MMU/PagedClassPool.h"
#include "ui/UIF/CUIFButton.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UIF {

class CUIFValueButton : public CUIFButton {
public:
    enum Mode : std::int32_t { kStep = 0, kFixed = 1, kReset = 2 };

    CUIFValueButton(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    CUIFValueButton(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id, std::uint16_t style);
    ~CUIFValueButton() override;

    QEL_DECLARE_PAGED_POOL(CUIFValueButton);

    void clicked(std::int32_t repeatCount) override;
    void longPressed() override;
    bool isEnabled() override;
    bool isSelected() override;
    CUIFPresentationModel* getPresentationModel() override { return m_model.get(); }
    std::int32_t getKind() override { return kValueButton; }
    CUIFWidget* clone() override { return nullptr; }

    void setModel(CUIFValueModel* model) { bind(m_model, model); }
    CUIFValueModel* getModel() const { return m_model.get(); }
    void setStep(float step) { m_step = step; }
    void setMode(std::int32_t mode) { m_mode = mode; }
    // Also sets mode 1.
    void setFixedValue(float value)
    {
        m_fixed = value;
        m_mode = kFixed;
    }
    void setWrap(bool wrap) { m_wrap = wrap; }

    // Less than 0.0001 apart.
    static bool sameValue(float a, float b);
    // The acceleration factor of a repeat count.
    static float factor(std::int32_t repeatCount);

private:
    bool m_wrap = true;
    float m_step = 1.0f;
    std::int32_t m_mode = kStep;
    float m_fixed = 0.0f;
    MMU::CRcPtr<CUIFValueModel> m_model;
};

}  // namespace UIF

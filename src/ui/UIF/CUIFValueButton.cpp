/*
 * Turns clicks into writes to a value model. A click works out the new number from the mode, the
 * step and the repeat count, stores it and then runs the base button's click. The enabled and
 * selected states are computed from the same model at each call, so they follow changes made
 * elsewhere too.
 */
#include "ui/UIF/CUIFValueButton.h"

#include <algorithm>
#include <cmath>

#include "framework/TCSI/Assertion.h"

namespace UIF {

namespace {

constexpr float kFactors[] = {1, 1, 1, 2, 3, 4, 6, 8, 9, 10};

}  // namespace

CUIFValueButton::CUIFValueButton(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFValueButton(x, y, width, height, new CUIFDefaultValueModel, id, style)
{
}

CUIFValueButton::CUIFValueButton(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id,
                                 std::uint16_t style)
    : CUIFButton(x, y, width, height, id, style)
{
    setModel(model);
}

CUIFValueButton::~CUIFValueButton()
{
    // Undoes the bind made through setModel while the button still exists.
    unbind(m_model);
}

QEL_DEFINE_KEPT_PAGED_POOL(CUIFValueButton);

bool CUIFValueButton::sameValue(float a, float b)
{
    // A gap of 0.00005 scales to 0.5 and truncates to 0, so it counts as equal; 0.0002 gives 2 and
    // does not.
    return std::trunc(std::fabs(double(a) - double(b)) * 10000.0) == 0.0;
}

float CUIFValueButton::factor(std::int32_t repeatCount)
{
    // The clamp keeps the index inside the ten entries: count 3 gives 2, count 25 gives 10.
    return kFactors[std::clamp(repeatCount, 0, 9)];
}

void CUIFValueButton::clicked(std::int32_t repeatCount)
{
    // The model may go while the click list runs: hold it.
    MMU::CRcPtr<CUIFValueModel> model = m_model;
    if (!model.isNull()) {
        if (m_mode == kStep) {
            const float minimum = model->getMin();
            const float maximum = model->getMax();
            float f = model->getValue() + m_step * factor(repeatCount);
            // Wrapping lands on the opposite bound itself; the overshoot is not carried over.
            if (f > maximum) f = m_wrap ? minimum : maximum;
            if (f < minimum) f = m_wrap ? maximum : minimum;
            const float step = std::fabs(m_step);
            if (step >= 1.0f) {
                // Steps of 1 or more snap to the nearest multiple of the step: 7 plus 5 is 12,
                // half a step makes 14.5, and truncating 2.9 steps gives 10.
                const float m = f > 0 ? f + step / 2 : f - step / 2;
                f = m_step * std::trunc(m / m_step);
                // Snapping can leave the range: with minimum 1 and step 5, a wrap to 1 snaps to 0,
                // and one step brings it to 5.
                if (f < minimum) f += step;
                if (f > maximum) f -= step;
            }
            model->setValue(f);
        } else if (m_mode == kFixed) {
            model->setValue(m_fixed);
        } else if (m_mode == kReset) {
            longPressed();
        }
    }
    // Runs last, so whatever the base click triggers finds the new value; it runs without a model
    // too.
    CUIFButton::clicked(repeatCount);
}

void CUIFValueButton::longPressed()
{
    if (!m_model.isNull()) m_model->setValue(m_model->getDefault());
}

bool CUIFValueButton::isEnabled()
{
    if (!CUIFButton::isEnabled()) return false;
    if (m_model.isNull()) return true;
    const float value = m_model->getValue();
    switch (m_mode) {
    case kStep:
        if (m_wrap) return true;
        // The sign of the step decides which bound ends the travel.
        return m_step > 0 ? value < m_model->getMax() : value > m_model->getMin();
    case kFixed:
        return m_fixed >= m_model->getMin() && m_fixed <= m_model->getMax();
    case kReset:
        return !sameValue(value, m_model->getDefault());
    default:
        return true;
    }
}

bool CUIFValueButton::isSelected()
{
    if (m_mode == kFixed && !m_model.isNull()) return sameValue(m_model->getValue(), m_fixed);
    return CUIFButton::isSelected();
}

}  // namespace UIF

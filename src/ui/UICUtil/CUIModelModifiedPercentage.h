// How far the value of a source model lies from its default, as a percentage: 0 at the
// default, 100 at the maximum, -100 at the minimum, linear on each side. With animation on,
// a change of the source makes the shown percentage count from 0 toward the new one in steps
// of 5 every 50 ms (changes during a count move its goal); without, it jumps. The modified and
// visible flags are the source's. Window thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UIF/CUIFModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelModifiedPercentage : public UIF::CUIFValueModel, public UIF::CUIFModelCB, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kStepMs = 50;
    static constexpr float kStep = 5.0f;

    // Holds and observes the source (null is a failed check).
    CUIModelModifiedPercentage(UIF::CUIFValueModel* source, bool animate);
    ~CUIModelModifiedPercentage() override;

    float getMax() override { return 100.0f; }
    float getMin() override { return -100.0f; }
    float getValue() override { return m_shown; }
    float getNumericValue() override { return m_shown; }
    bool isSelected() override { return m_source->isSelected(); }
    bool isVisible() override { return m_source->isVisible(); }
    float getTarget() const { return m_target; }

    void onModelChanged() override;
    void receive(const MSGI::CMsgTimer& tick) override;

private:
    void computeTarget();

    bool m_animate;
    float m_shown = 0.0f;
    float m_target = 0.0f;
    MMU::CRcPtr<UIF::CUIFValueModel> m_source;
};

}  // namespace UICUtil

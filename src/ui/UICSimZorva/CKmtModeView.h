// The simulator's view of the stitch-regulator mode model: a read-only value model that shows
// the mode model's value and tells its observers when that changes. It holds no count on the
// mode model, which the stitch-regulator sub-application owns and deletes, and its own range
// (set by the deck that shows it) leaves the shared model's range alone. Once the mode model is
// gone the view reads 3 (no hint). Window thread only.
#pragma once

#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva {
class CUIModelKMTMode;
}

namespace UICSimZorva {

class CKmtModeView : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    CKmtModeView();
    ~CKmtModeView() override;

    float getValue() override;
    float getMin() override { return m_min; }
    float getMax() override { return m_max; }
    void setMin(float value) override { m_min = value; }
    void setMax(float value) override { m_max = value; }
    // Read-only.
    void setValue(float) override {}
    void onModelChanged() override { notifyAll(); }

private:
    // The mode model this view attached to, while it still exists.
    UICZorva::CUIModelKMTMode* source() const;

    UICZorva::CUIModelKMTMode* m_source;
    float m_min = 0.0f;
    float m_max = 3.0f;
};

}  // namespace UICSimZorva

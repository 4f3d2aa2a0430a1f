// The presentation model that simply stores its four flags: not active, enabled, not selected
// and visible at first. A setter that changes a flag notifies the observers; setting the stored
// value again changes nothing.
#pragma once

#include "ui/UIF/CUIFPresentationModel.h"

namespace UIF {

class CUIFDefaultPresentationModel : public CUIFPresentationModel {
public:
    bool isActive() override { return m_active; }
    bool isEnabled() override { return m_enabled; }
    bool isSelected() override { return m_selected; }
    bool isVisible() override { return m_visible; }
    void setActive(bool active) override { store(m_active, active); }
    void setEnabled(bool enabled) override { store(m_enabled, enabled); }
    void setSelected(bool selected) override { store(m_selected, selected); }
    void setVisible(bool visible) override { store(m_visible, visible); }

private:
    void store(bool& flag, bool value)
    {
        if (flag == value) return;
        flag = value;
        notifyAll();
    }

    bool m_active = false;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_visible = true;
};

}  // namespace UIF

// The run mode and the sub-mode a UI application was last told to be in, as value models for
// widgets (0, "Sewing" and "Default", until the first setter call). A setter notifies only a
// changed mode. The sub-mode model is selected while the machine is in a sub-mode other than
// "Default" (0) and "Idle" (1). Both are things of the application tree: create takes a
// reference, terminate gives it back.
#pragma once

#include <cstdint>

#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelSYMMode : public UIF::CUIFValueModel, public UICI::IUIThing {
public:
    float getValue() override { return static_cast<float>(m_mode); }
    float getNumericValue() override { return getValue(); }
    std::int32_t getMode() const { return m_mode; }

    bool create() override;
    void terminate() override;

protected:
    void setMode(std::int32_t mode);

private:
    std::int32_t m_mode = 0;
};

class CUIModelSYMRunMode : public CUIModelSYMMode {
public:
    void setRunMode(std::int32_t runMode) { setMode(runMode); }
};

class CUIModelSYMSubMode : public CUIModelSYMMode {
public:
    void setSubMode(std::int32_t subMode) { setMode(subMode); }
    bool isSelected() override { return getMode() < 0 || getMode() > 1; }
};

}  // namespace UICUtil

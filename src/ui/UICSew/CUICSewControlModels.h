// The value models and actions the sewing control hands the sewing screens (CUICSewControl.h):
// each holds the control without a reference and reads or changes it.
#pragma once

#include <string>

#include "ui/UICSew/CUICSewControl.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UICSew {

// 0..8: the pattern selection type; disabled while the selection is off.
class CUICSewControl::CModelPatternSelectionType : public UIF::CUIFValueModel {
public:
    explicit CModelPatternSelectionType(CUICSewControl* control);
    float getMin() override { return 0; }
    float getMax() override { return 8; }
    float getValue() override { return float(m_control->getPatternSelectionType()); }
    bool isEnabled() override { return m_control->getEffectivePatternSelectionType() != 5; }
    void setValue(float value) override;

private:
    CUICSewControl* m_control;
};

// 0..15: the stitch category (8 while the selection type is 7); disabled while the selection is off.
class CUICSewControl::CModelStitchCategory : public UIF::CUIFValueModel {
public:
    explicit CModelStitchCategory(CUICSewControl* control);
    float getMin() override { return 0; }
    float getMax() override { return 15; }
    float getValue() override;
    bool isEnabled() override { return m_control->getEffectivePatternSelectionType() != 5; }
    void setValue(float value) override;

private:
    CUICSewControl* m_control;
};

class CUICSewControl::CModelIsCombiModified : public UIF::CUIFValueModel {
public:
    explicit CModelIsCombiModified(CUICSewControl* control);
    float getMin() override { return 0; }
    float getMax() override { return 1; }
    float getValue() override { return m_control->isCombiModified() ? 1.0f : 0.0f; }

private:
    CUICSewControl* m_control;
};

class CUICSewControl::CModelIsPersonalStitchSelected : public UIF::CUIFValueModel {
public:
    explicit CModelIsPersonalStitchSelected(CUICSewControl* control);
    float getMin() override { return 0; }
    float getMax() override { return 1; }
    float getValue() override { return m_control->isPersonalStitchSelected() ? 1.0f : 0.0f; }
    bool isEnabled() override { return getValue() > 0; }

private:
    CUICSewControl* m_control;
};

// 0..2 of its own; other values are refused; notifies only a change.
class CUICSewControl::CModelFileAction : public UIF::CUIFValueModel {
public:
    explicit CModelFileAction(CUICSewControl* control);
    float getMin() override { return 0; }
    float getMax() override { return 2; }
    float getValue() override { return float(m_value); }
    void setValue(float value) override;

private:
    std::int32_t m_value = 0;
};

// A flag: a value above 0 toggles it, any other clears it; notifies every time.
class CUICSewControl::CModelTutorialIsActive : public UIF::CUIFValueModel {
public:
    explicit CModelTutorialIsActive(CUICSewControl* control);
    float getDefault() override { return 0; }
    float getMin() override { return 0; }
    float getMax() override { return 1; }
    float getValue() override { return m_active ? 1.0f : 0.0f; }
    void setValue(float value) override;

private:
    bool m_active = false;
};

// The selected stitch: its thumbnail (property 44, white transparent) and its number text
// (property 43: "%.2f" for a real, "%d" for another number, a text up to 99 characters).
class CUICSewControl::CModelSelectedStitch : public UIF::CUIFDefaultPresentationModel {
public:
    explicit CModelSelectedStitch(CUICSewControl* control);
    ~CModelSelectedStitch() override;
    // Drops both providers and notifies.
    void reset(const CConstNodePtr& node);
    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    // The number text of the node (empty without one).
    static std::string numberText(const PCC::CCatalogNode* node);

private:
    void dropProviders();

    CConstNodePtr m_node;
    UIF::CUIFStreamedBitmapProvider* m_bitmap = nullptr;
    UIF::CUIFSimpleTextProvider* m_text = nullptr;
};

// Selects the stitch category (8: the selection type 7).
class CUICSewControl::CActionSelectStitchCategory : public UICI::IUIAction {
public:
    CActionSelectStitchCategory(CUICSewControl* control, std::int32_t category);
    using IUIAction::execute;
    void execute(float value) override;

private:
    CUICSewControl* m_control;
    std::int32_t m_category;
};

// Inserts the utility pattern of the type (SEW_PATTERN_TYPE, 59).
class CUICSewControl::CActionSelectUtilityPattern : public UICI::IUIAction {
public:
    CActionSelectUtilityPattern(CUICSewControl* control, std::int32_t patternType);
    using IUIAction::execute;
    void execute(float value) override;

private:
    CUICSewControl* m_control;
    std::int32_t m_patternType;
};

// Runs one file action of the control.
class CUICSewControl::CAction : public UIF::IUIFActionCB {
public:
    CAction(CUICSewControl* control, std::int32_t kind);
    void execute(PegThing* source) override;

private:
    CUICSewControl* m_control;
    std::int32_t m_kind;
};

}  // namespace UICSew

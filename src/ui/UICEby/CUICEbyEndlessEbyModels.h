// The models and actions of endless embroidery: the integer value model of its settings, the
// preview model whose bitmap provider paints the column, and the three actions. Each works on
// the endless embroidery it was made with (a null owner is a failed check).
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICEby {

// An integer value: a set truncates; a new value notifies only when it differs, the bounds
// and the default always. Selected while the value differs from the default. Nothing clamps.
class CUICEbyEndlessEby::CValue : public UIF::CUIFValueModel {
public:
    float getValue() override { return static_cast<float>(value); }
    float getDefault() override { return static_cast<float>(defaultValue); }
    float getMax() override { return static_cast<float>(maxValue); }
    float getMin() override { return static_cast<float>(minValue); }
    bool isSelected() override { return value != defaultValue; }
    void setValue(float v) override;
    void setDefault(float v) override;
    void setMax(float v) override;
    void setMin(float v) override;

    std::int32_t value = 0;
    std::int32_t defaultValue = 0;
    std::int32_t maxValue = 0;
    std::int32_t minValue = 0;
};

class CUICEbyEndlessEby::CModelFillHoop : public UIF::CUIFDefaultPresentationModel {
public:
    class CDrawer : public UIF::IUIFBitmapProvider {
    public:
        explicit CDrawer(CUICEbyEndlessEby* owner);
        PegBitmap* getBitmap() override { return nullptr; }
        void drawEmpty(PegThing* widget) override { m_owner->drawPreview(widget); }

    private:
        CUICEbyEndlessEby* m_owner;
    };

    explicit CModelFillHoop(CUICEbyEndlessEby* owner);
    UIF::IUIFBitmapProvider* getBitmapProvider() override;

private:
    CUICEbyEndlessEby* m_owner;
    MMU::CRcPtr<CDrawer> m_drawer;
};

class CUICEbyEndlessEby::CActionInitFillHoop : public UICI::IUIAction {
public:
    explicit CActionInitFillHoop(CUICEbyEndlessEby* owner);
    using UICI::IUIAction::execute;
    void execute(float) override { m_owner->initFillHoop(); }

private:
    CUICEbyEndlessEby* m_owner;
};

class CUICEbyEndlessEby::CActionApplyFillHoop : public UICI::IUIAction {
public:
    explicit CActionApplyFillHoop(CUICEbyEndlessEby* owner);
    using UICI::IUIAction::execute;
    void execute(float) override { m_owner->applyFillHoop(); }

private:
    CUICEbyEndlessEby* m_owner;
};

class CUICEbyEndlessEby::CActionSelectReferenceLinkPoint : public UICI::IUIAction {
public:
    CActionSelectReferenceLinkPoint(CUICEbyEndlessEby* owner, std::int32_t index);
    using UICI::IUIAction::execute;
    void execute(float) override { m_owner->selectReferenceLinkPoint(m_index); }

private:
    CUICEbyEndlessEby* m_owner;
    std::int32_t m_index;
};

}  // namespace UICEby

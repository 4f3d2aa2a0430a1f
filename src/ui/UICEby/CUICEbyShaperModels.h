// The parts of the shaper a screen binds: the preview's bitmap provider, the actions (start,
// apply, cancel, discard; dragging the arrangement) and the scale model of one axis in percent.
// Each works on the shaper it was made with (a null shaper is a failed check).
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICEby/CUICEbyShaper.h"
#include "ui/UIF/IUIFActionCB.h"
#include "ui/UIF/IUIFActionPosCB.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICEby {

class CUICEbyShaper::CDrawer : public UIF::IUIFBitmapProvider {
public:
    explicit CDrawer(CUICEbyShaper* owner);
    PegBitmap* getBitmap() override { return nullptr; }
    void drawEmpty(PegThing* widget) override { m_owner->paint(widget); }

private:
    CUICEbyShaper* m_owner;
};

class CUICEbyShaper::CAction : public UIF::IUIFActionCB {
public:
    CAction(CUICEbyShaper* shaper, std::int32_t kind);
    void execute(PegThing*) override { m_shaper->doAction(m_kind); }

private:
    MMU::CRcPtr<CUICEbyShaper> m_shaper;
    std::int32_t m_kind;
};

// Moves with the pointer up are ignored.
class CUICEbyShaper::CActionMoveShape : public UIF::IUIFActionPosCB {
public:
    explicit CActionMoveShape(CUICEbyShaper* shaper);
    void onPointer(PegThing*, const UIF::CUIFPointerEvent& event) override
    {
        if (event.pressed) m_shaper->moveBy(event.dx, event.dy);
    }

private:
    MMU::CRcPtr<CUICEbyShaper> m_shaper;
};

// The scale of an axis (0 x, 1 y) in percent, 10 to 1000; follows the shaper.
class CUICEbyShaper::CModelScale : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    CModelScale(CUICEbyShaper* shaper, std::int32_t axis);
    ~CModelScale() override;
    float getValue() override { return m_shaper->getScale(m_axis) * 100.0F; }
    float getDefault() override { return 100.0F; }
    float getMax() override { return 1000.0F; }
    float getMin() override { return 10.0F; }
    bool isSelected() override { return getValue() != 100.0F; }
    void setValue(float value) override { m_shaper->setScale(m_axis, value / 100.0F); }
    void onModelChanged() override { notifyAll(); }

private:
    MMU::CRcPtr<CUICEbyShaper> m_shaper;
    std::int32_t m_axis;
};

}  // namespace UICEby

// The models and actions the embroidery view hands to a screen: its bitmap provider (the scene
// itself), the needle-zoom, grid and pan switches, and the touch actions. Each works on the
// drawer it was made with (a null drawer is a failed check).
#pragma once

#include "ui/UICEby/CUICEbyDrawer.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionPosCB.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICEby {

class CUICEbyDrawerPart {
public:
    explicit CUICEbyDrawerPart(CUICEbyDrawer* drawer);
    CUICEbyDrawer& drawer() const { return *m_drawer; }

private:
    CUICEbyDrawer* m_drawer;
};

// No bitmap of its own: a widget bound to the drawer's model paints the scene.
class CUICEbyDrawer::CDrawer : public UIF::IUIFBitmapProvider, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    PegBitmap* getBitmap() override { return nullptr; }
    void drawEmpty(PegThing* widget) override { drawer().draw(widget); }
};

// 1 in the needle zoom (mode 6), else 0; setting it switches the mode.
class CUICEbyDrawer::CModelZoom : public UIF::CUIFValueModel, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    float getValue() override { return drawer().getMode() == 6 ? 1.0F : 0.0F; }
    float getMin() override { return 0.0F; }
    float getMax() override { return 1.0F; }
    float getDefault() override { return 0.0F; }
    bool isSelected() override { return drawer().getMode() == 6; }
    void setValue(float value) override { drawer().setMode(value != 0.0F ? 6 : 0); }
};

// The grid mode 0 to 2.
class CUICEbyDrawer::CModelGrid : public UIF::CUIFValueModel, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    float getValue() override { return static_cast<float>(drawer().getGridMode()); }
    float getMin() override { return 0.0F; }
    float getMax() override { return 2.0F; }
    float getDefault() override { return 0.0F; }
    bool isSelected() override { return drawer().getGridMode() != 0; }
    void setValue(float value) override { drawer().setGridMode(static_cast<std::int32_t>(value)); }
};

// Whether a drag pans the needle zoom; shown only there.
class CUICEbyDrawer::CModelPan : public UIF::CUIFValueModel, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    float getValue() override { return drawer().isPanEnabled() ? 1.0F : 0.0F; }
    float getMin() override { return 0.0F; }
    float getMax() override { return 1.0F; }
    float getDefault() override { return 0.0F; }
    bool isSelected() override { return drawer().isPanEnabled(); }
    bool isVisible() override { return drawer().getMode() == 6; }
    void setValue(float value) override { drawer().setPanEnabled(value > 0.0F); }
};

class CUICEbyDrawer::CActionSelectStitch : public UIF::IUIFActionPosCB, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override { drawer().selectStitch(widget, x, y); }
};

class CUICEbyDrawer::CActionSelectBorderRefEndPoint : public UIF::IUIFActionPosCB, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override { drawer().selectBorderRefEndPoint(widget, x, y); }
};

class CUICEbyDrawer::CActionSelectBorderRefStartPoint : public UIF::IUIFActionPosCB, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override { drawer().selectBorderRefStartPoint(widget, x, y); }
};

// For a widget's move list: moves with the pointer up are ignored.
class CUICEbyDrawer::CActionMoveDesign : public UIF::IUIFActionPosCB, public CUICEbyDrawerPart {
public:
    using CUICEbyDrawerPart::CUICEbyDrawerPart;
    void onPointer(PegThing* widget, const UIF::CUIFPointerEvent& event) override
    {
        if (event.pressed) drawer().moveDesign(widget, event.dx, event.dy);
    }
};

}  // namespace UICEby

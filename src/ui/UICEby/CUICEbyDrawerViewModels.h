// The models and actions of a zoomable view: the zoom-in steps 0 to 5, the panning switch,
// attaching and detaching a widget, zooming at a touch, the three drag actions of a move list
// and the gesture action. Each works on the view it was made with (a null view is a failed
// check).
#pragma once

#include "ui/UICEby/CUICEbyDrawerView.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionCB.h"
#include "ui/UIF/IUIFActionPosCB.h"

namespace UICEby {

class CUICEbyViewPart {
public:
    explicit CUICEbyViewPart(CUICEbyDrawer::CView* view);
    CUICEbyDrawer::CView& view() const { return *m_view; }

private:
    CUICEbyDrawer::CView* m_view;
};

// Zoom level times 5; never selected.
class CUICEbyDrawer::CView::CModelZoomIn : public UIF::CUIFValueModel, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    float getValue() override { return view().getZoomLevel() * 5.0F; }
    float getMin() override { return 0.0F; }
    float getMax() override { return 5.0F; }
    float getDefault() override { return 0.0F; }
    bool isSelected() override { return false; }
    void setValue(float value) override { view().setZoomLevel(value / 5.0F); }
};

// 1 while a drag pans; shown only while zoomed in.
class CUICEbyDrawer::CView::CModelIsPanning : public UIF::CUIFValueModel, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    float getValue() override { return view().isPanning() ? 1.0F : 0.0F; }
    float getMin() override { return 0.0F; }
    float getMax() override { return 1.0F; }
    float getDefault() override { return 0.0F; }
    bool isSelected() override { return view().isPanning(); }
    bool isVisible() override { return view().getZoomLevel() > 0; }
    void setValue(float value) override { view().setPanningEnabled(value == 1.0F); }
};

class CUICEbyDrawer::CView::CActionInitView : public UIF::IUIFActionCB, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    void execute(PegThing* widget) override { view().init(widget); }
};

class CUICEbyDrawer::CView::CActionExitView : public UIF::IUIFActionCB, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    void execute(PegThing* widget) override { view().detach(widget); }
};

class CUICEbyDrawer::CView::CActionZoomAtPoint : public UIF::IUIFActionPosCB, public CUICEbyViewPart {
public:
    CActionZoomAtPoint(CView* view, float step) : CUICEbyViewPart(view), m_step(step) {}
    void onPosition(PegThing*, std::int32_t x, std::int32_t y) override { view().zoomAtPoint(x, y, m_step); }
    void detach(PegThing* widget) { view().detach(widget); }

private:
    float m_step;
};

// The drag actions ignore moves with the pointer up.
class CUICEbyDrawer::CView::CActionPan : public UIF::IUIFActionPosCB, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    void onPointer(PegThing*, const UIF::CUIFPointerEvent& event) override
    {
        if (event.pressed) view().pan(event.dx, event.dy);
    }
};

class CUICEbyDrawer::CView::CActionMove : public UIF::IUIFActionPosCB, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    void onPointer(PegThing*, const UIF::CUIFPointerEvent& event) override
    {
        if (event.pressed) view().moveDesign(event.dx, event.dy);
    }
};

class CUICEbyDrawer::CView::CActionMoveOrPan : public UIF::IUIFActionPosCB, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    void onPointer(PegThing*, const UIF::CUIFPointerEvent& event) override
    {
        if (!event.pressed) return;
        if (view().isPanning()) view().pan(event.dx, event.dy);
        else view().moveDesign(event.dx, event.dy);
    }
};

class CUICEbyDrawer::CView::CActionGesture : public UIF::IUIFActionGestureCB, public CUICEbyViewPart {
public:
    using CUICEbyViewPart::CUICEbyViewPart;
    void onGesture(PegThing*, const UIF::CUIFGestureEvent& event) override { view().gesture(event); }
};

}  // namespace UICEby

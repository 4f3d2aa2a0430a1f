// A named zoom and pan state of the embroidery view for one widget at a time. While a view is
// attached to a widget, the drawer maps that widget through the view's mapping: zoomed in
// steps or at a touched point, pinched, panned with one or two fingers, and with the selected
// design dragged or turned. The view publishes the model area it shows as the drawer's
// visible area, which widgets with kStyleVisibleArea frame.
//
//     UIF::IUIFActionCB* init = drawer.getInitViewAction("main");   // run with the widget
//     widget->addGestureCB(drawer.getGestureAction("main"));
//     drawer.getZoomInModel("main")->setValue(3);                   // zoom level 0.6
//
// The drawer makes its views on demand and deletes them with itself; actions keep a plain
// pointer to their view. Gestures arrive as UIF::CUIFGestureEvent, whose data holds the float
// value of the gesture (a zoom factor, a turn in degrees). Display thread only.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICEby/CUICEbyDrawer.h"
#include "ui/UICEby/CUICEbyViewMapping.h"

class PegThing;

namespace UIF {
struct CUIFGestureEvent;
}

namespace UICEby {

class CUICEbyDrawer::CView {
public:
    class CModelZoomIn;
    class CModelIsPanning;
    class CActionInitView;
    class CActionExitView;
    class CActionZoomAtPoint;
    class CActionPan;
    class CActionMove;
    class CActionMoveOrPan;
    class CActionGesture;

    // Gesture kinds of UIF::CUIFGestureEvent.
    enum EGesture : std::int32_t {
        kZoomBegin = 1,
        kZoom,
        kZoomEnd,
        kRotateBegin,
        kRotate,
        kRotateEnd,
        kPanBegin,
        kPan,
        kPanEnd,
        kTwoFingerTap,
    };
    // Pixels of the hoop that a pan keeps inside the widget.
    static constexpr std::int32_t kPanKeep = 150;

    CView(std::string name, CUICEbyDrawer* owner);
    ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    void init(PegThing* widget);
    void detach(PegThing* widget);
    bool copyMappingIfAttached(PegThing* widget, CUICEbyViewMapping& out) const;
    PegThing* getWidget() const { return m_widget; }
    float getZoomLevel() const { return m_zoomLevel; }
    const std::string& getName() const { return m_name; }

    void setZoomLevel(float level);
    void zoomAtPoint(std::int32_t x, std::int32_t y, float step);
    void pan(std::int32_t dx, std::int32_t dy);
    void moveDesign(std::int32_t dx, std::int32_t dy);
    void gesture(const UIF::CUIFGestureEvent& event);
    void updateVisibleArea();

    bool isPanning() const { return m_zoomLevel > 0 && m_panningEnabled; }
    void setPanningEnabled(bool on);

    // Pixels per model unit.
    float getFitScale() const { return m_fitScale; }
    float getMinScale() const { return m_minScale; }
    float getMaxScale() const { return m_maxScale; }
    float currentScale() const;
    // The scale of a zoom level: a quarter of the range up to 0.8, the whole range above.
    float scaleOf(float level) const;
    const CUICEbyViewMapping& getMapping() const { return m_mapping; }
    const CUICEbyViewMapping& getHomeMapping() const { return m_homeMapping; }

    // Made on the first request; the view holds one reference on each.
    CModelZoomIn* getZoomInModel();
    CModelIsPanning* getIsPanningModel();

    // The float value a gesture event carries.
    static float gestureValue(const UIF::CUIFGestureEvent& event);

private:
    void notifyModels();
    void notifyPresentation();
    // The hoop's size in model units; false without a hoop.
    bool hoopSize(std::int32_t& w, std::int32_t& h) const;

    CUICEbyViewMapping m_homeMapping;
    float m_fitScale = 1.0F;
    bool m_panningEnabled = true;
    CUICEbyViewMapping m_mapping;
    float m_maxScale = 1.0F;
    float m_minScale = 1.0F;
    std::string m_name;
    PegThing* m_widget = nullptr;
    float m_zoomLevel = 1.0F;
    MMU::CRcPtr<CModelIsPanning> m_isPanningModel;
    MMU::CRcPtr<CModelZoomIn> m_zoomInModel;
    CUICEbyDrawer* m_owner;
};

}  // namespace UICEby

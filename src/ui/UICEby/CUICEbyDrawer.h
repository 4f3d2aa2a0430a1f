// The embroidery view: paints the hoop and the designs of the attached combined design into
// every widget bound to its presentation model, with grid, cross-hair, needle marker, the
// current design's frame, the border reference markers and the frame of the visible area. It
// also offers the models and actions of an embroidery screen: needle zoom, grid, pan, dragging
// a design, picking the stitch nearest to a touch and setting the border reference points.
//
// Each widget chooses what it shows through its style word (the kStyle bits) and its step: a
// step above 0 is the widget's own mode, otherwise the drawer mode applies.
//
//     CUICEbyDrawer drawer;                     // on the display thread
//     drawer.create();
//     drawer.setDesign(combined);
//     drawer.setHoop(hoop);
//     panel->setModel(drawer.getPresentationModel());
//     panel->addPointerMoveAction(drawer.getMoveDesignAction());
//     ...
//     drawer.terminate();
//
// Display thread only; no locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICEby/CUICEbyExtent.h"
#include "ui/UICEby/IUIEbyCallbacks.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"

class PegThing;

namespace UIF {
class CUIFValueModel;
class IUIFActionCB;
class IUIFActionGestureCB;
class IUIFActionPosCB;
}

namespace UICEby {

class CUICEbyCombinedDesign;
class CUICEbyModelHoop;
class CUICEbyViewMapping;

class CUICEbyDrawer : public UICI::IUIThing,
                      public IUIEbyDesignCB,
                      public IUIEbyHoopCB,
                      public PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedReceiver,
                      public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                      public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::int32_t kGridModeParameter = 591;
    static constexpr std::int32_t kPanLimit = 30000;

    // View style bits of a widget's style word.
    static constexpr std::uint16_t kStyleVisibleArea = 0x0020;
    static constexpr std::uint16_t kStyleDesignFrame = 0x0100;
    static constexpr std::uint16_t kStyleHoop = 0x0200;
    static constexpr std::uint16_t kStylePositionMarker = 0x0400;
    static constexpr std::uint16_t kStyleNoGrid = 0x0800;
    static constexpr std::uint16_t kStyleUseCache = 0x1000;
    static constexpr std::uint16_t kStyleBorderEnd = 0x2000;
    static constexpr std::uint16_t kStyleBorderStart = 0x4000;
    static constexpr std::uint16_t kStyleBorderRepeat = 0x8000;

    class CDrawer;
    class CModelZoom;
    class CModelGrid;
    class CModelPan;
    class CActionSelectStitch;
    class CActionSelectBorderRefEndPoint;
    class CActionSelectBorderRefStartPoint;
    class CActionMoveDesign;
    // A named zoom and pan state for one widget (CUICEbyDrawerView.h).
    class CView;

    CUICEbyDrawer();
    ~CUICEbyDrawer() override;
    CUICEbyDrawer(const CUICEbyDrawer&) = delete;
    CUICEbyDrawer& operator=(const CUICEbyDrawer&) = delete;

    bool create() override;
    void terminate() override;

    // Counted while attached; the drawer observes what it holds.
    void setDesign(CUICEbyCombinedDesign* design);
    CUICEbyCombinedDesign* getDesign() const { return m_design.get(); }
    void setHoop(CUICEbyModelHoop* hoop);
    CUICEbyModelHoop* getHoop() const { return m_hoop.get(); }

    void setMode(std::int32_t mode);
    std::int32_t getMode() const { return m_mode; }
    void setPanEnabled(bool on);
    bool isPanEnabled() const { return m_panEnabled && m_mode == 6; }
    bool isMoving() const { return m_moving; }
    std::int32_t getGridMode() const { return m_gridMode; }
    // A change request of the grid parameter; the view follows its announcement.
    void setGridMode(std::int32_t value);
    void getZoomCenter(std::int32_t& x, std::int32_t& y) const
    {
        x = m_zoomCenterX;
        y = m_zoomCenterY;
    }
    void getPanOffset(std::int32_t& x, std::int32_t& y) const
    {
        x = m_panOffsetX;
        y = m_panOffsetY;
    }

    // The model every drawing widget binds to (null before create and after terminate).
    UIF::CUIFDefaultPresentationModel* getPresentationModel() const { return m_presentation.get(); }
    CModelZoom* getZoomModel() const { return m_zoomModel.get(); }
    CModelGrid* getGridModel() const { return m_gridModel.get(); }
    CModelPan* getPanModel() const { return m_panModel.get(); }
    CDrawer* getBitmapProvider() const { return m_drawer.get(); }
    CActionSelectBorderRefEndPoint* getBorderRefEndPointAction() const { return m_endPointAction.get(); }
    CActionSelectBorderRefStartPoint* getBorderRefStartPointAction() const { return m_startPointAction.get(); }
    // A new action on every call.
    UIF::IUIFActionPosCB* getSelectStitchAction();
    UIF::IUIFActionPosCB* getMoveDesignAction();

    // The views by name, made on the first request; the action getters answer a new action
    // of the view (none for an empty name), the model getters the view's own model (the
    // needle-zoom model for an empty name).
    CView* getView(const std::string& name);
    UIF::IUIFActionCB* getInitViewAction(const std::string& name);
    UIF::IUIFActionCB* getExitViewAction(const std::string& name);
    UIF::IUIFActionPosCB* getZoomAtPointAction(const std::string& name, float step);
    UIF::IUIFActionPosCB* getPanAction(const std::string& name);
    UIF::IUIFActionPosCB* getMoveAction(const std::string& name);
    UIF::IUIFActionPosCB* getMoveOrPanAction(const std::string& name);
    UIF::IUIFActionGestureCB* getGestureAction(const std::string& name);
    UIF::CUIFValueModel* getZoomInModel(const std::string& name);
    UIF::CUIFValueModel* getIsPanningModel(const std::string& name);

    // The area the zoomed views show, framed by widgets with kStyleVisibleArea; one for the
    // process, empty at first.
    static void setVisibleArea(const CUICEbyExtent& area) { s_visibleArea = area; }
    static const CUICEbyExtent& getVisibleArea() { return s_visibleArea; }

    // Paints one widget; without a design nothing (with one Warning until a design comes).
    void draw(PegThing* widget);
    // The mapping of a widget; false when it shows nothing.
    bool computeMapping(PegThing* widget, CUICEbyViewMapping& mapping);

    // Touch operations on a widget, in screen pixels.
    void moveDesign(PegThing* widget, std::int32_t dx, std::int32_t dy);
    void selectStitch(PegThing* widget, std::int32_t x, std::int32_t y);
    void selectBorderRefEndPoint(PegThing* widget, std::int32_t x, std::int32_t y);
    void selectBorderRefStartPoint(PegThing* widget, std::int32_t x, std::int32_t y);
    // The search radius of a touch in model units under a mapping.
    static std::int32_t stitchRadius(const CUICEbyViewMapping& mapping);

    // Design and hoop notifications.
    void designChanged(bool stitchesChanged, std::int32_t kind) override;
    void hoopDataChanged() override;
    void hoopPosChanged() override;
    void hoopSelectionChanged() override;

private:
    struct SMargins {
        std::int32_t side = 2;
        std::int32_t top = 2;
        std::int32_t bottom = 2;
    };

    void receive(const PDCI::CMsgPDCPointingStateChanged& message) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    bool notFit();
    SMargins marginsOf(PegThing* widget, std::int32_t mode, bool notFitting) const;
    std::int32_t modeOf(PegThing* widget) const;
    void clampExtentToHoop(CUICEbyExtent& extent) const;
    void currentDesignCentre(std::int32_t& x, std::int32_t& y) const;
    void drawMarker(std::int32_t x, std::int32_t y, PegThing* widget) const;
    void drawHoop(PegThing* widget, const CUICEbyViewMapping& mapping, std::int32_t pass) const;
    bool hasDesign(const char* operation);
    void notifyPresentation();

    MMU::CRcPtr<UIF::CUIFDefaultPresentationModel> m_presentation;
    std::int32_t m_zoomCenterX = 0;
    std::int32_t m_zoomCenterY = 0;
    bool m_moving = false;
    bool m_panEnabled = false;
    std::int32_t m_mode = 0;
    std::int16_t m_panOffsetX = 0;
    std::int16_t m_panOffsetY = 0;
    std::int32_t m_gridMode = 0;
    bool m_warnedNoDesign = false;
    MMU::CRcPtr<CActionSelectBorderRefEndPoint> m_endPointAction;
    MMU::CRcPtr<CActionSelectBorderRefStartPoint> m_startPointAction;
    MMU::CRcPtr<CDrawer> m_drawer;
    MMU::CRcPtr<CModelGrid> m_gridModel;
    MMU::CRcPtr<CModelPan> m_panModel;
    MMU::CRcPtr<CModelZoom> m_zoomModel;
    MMU::CRcPtr<CUICEbyCombinedDesign> m_design;
    MMU::CRcPtr<CUICEbyModelHoop> m_hoop;
    std::map<std::string, std::unique_ptr<CView>> m_views;

    static inline CUICEbyExtent s_visibleArea{};
};

}  // namespace UICEby

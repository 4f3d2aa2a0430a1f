// A named, zoomable view on the stitches of the current pattern. A widget whose style name is
// a registered view's name draws its snapshot through the view: the view's mapping (chosen by
// its mapping mode before each drawing) and its settings (grid, colours, widths, icon mode,
// penetration marker). A view can follow the sewing position (parameter 575): its origin goes
// to the stitch shown there, at once within one pattern and over 500 ms when the followed
// pattern changes.
//
// Views are made by getOrCreate and stay registered for the life of the process. A view holds
// its snapshot and the widget it shows without a reference: a snapshot that goes leaves every
// view (forgetSnapshot), the widget is let go by the release action. The registry and the
// last followed pattern belong to the window thread.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICSew/CStitchMapping.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/CUIFFader.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionCB.h"
#include "ui/UIF/IUIFActionPosCB.h"

namespace UIF {
class CUIFWidget;
}

namespace UICSew {

class CUICSewStitchSnapshot;
class CUICSewStitchSnapshotPattern;

class CUICSewStitchView : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    static constexpr std::int32_t kPointerParameter = 575;
    static constexpr std::int32_t kFollowDeadZone = 4600;
    static constexpr std::int32_t kTransitionMs = 500;

    // The zoom of the view: 0.1 to 1.0 offered, nothing clamped.
    class CModelZoom : public UIF::CUIFValueModel {
    public:
        explicit CModelZoom(CUICSewStitchView* view) : m_view(view) {}
        float getDefault() override { return 1.0f; }
        float getMax() override { return 1.0f; }
        float getMin() override { return 0.1f; }
        float getValue() override;
        void setValue(float value) override;

    private:
        CUICSewStitchView* m_view;
    };

    class CActionCaptureFocus : public UIF::IUIFActionCB {
    public:
        explicit CActionCaptureFocus(CUICSewStitchView* view) : m_view(view) {}
        void execute(PegThing* source) override;

    private:
        CUICSewStitchView* m_view;
    };

    class CActionReleaseFocus : public UIF::IUIFActionCB {
    public:
        explicit CActionReleaseFocus(CUICSewStitchView* view) : m_view(view) {}
        void execute(PegThing* source) override;

    private:
        CUICSewStitchView* m_view;
    };

    // Moves the origin along a fader's path.
    class CActionMappingTransition : public UIF::IUIFActionPosCB {
    public:
        explicit CActionMappingTransition(CUICSewStitchView* view) : m_view(view) {}
        ~CActionMappingTransition() override;
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;
        void startTransition(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY);
        bool isRunning() const;
        void stop();

    private:
        CUICSewStitchView* m_view;
        MMU::CRcPtr<UIF::CUIFFader> m_fader;
    };

    // Null for a null name.
    static CUICSewStitchView* getOrCreate(const char* name);
    static CUICSewStitchView* find(const char* name);
    static CModelZoom* getZoomModel(const char* name);
    // Every view lets the snapshot go.
    static void forgetSnapshot(const CUICSewStitchSnapshot* snapshot);
    // For tests: every view goes (on the thread that made them) and the last followed
    // pattern is as at start.
    static void resetViews();

    CModelZoom* getZoomModel();
    UIF::IUIFActionCB* createActionCaptureFocus() { return new CActionCaptureFocus(this); }
    UIF::IUIFActionCB* createActionReleaseFocus() { return new CActionReleaseFocus(this); }

    void setSnapshot(CUICSewStitchSnapshotPattern* snapshot) { m_snapshot = snapshot; }
    CUICSewStitchSnapshotPattern* getSnapshot() const { return m_snapshot; }
    void captureFocus(UIF::CUIFWidget* widget);
    UIF::CUIFWidget* getCapturedWidget() const { return m_widget; }
    void prepareMapping(UIF::CUIFWidget* widget, CUICSewStitchSnapshot* snapshot);
    void follow(CUICSewStitchSnapshotPattern* snapshot);
    void setZoom(float zoom);
    void setOrigin(std::int32_t x, std::int32_t y);
    bool isTransitionRunning() const;
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    const std::string& getName() const { return m_name; }
    CStitchMapping& getMapping() { return m_mapping; }

    // Settings (see the drawing of the pattern snapshot).
    bool balanced = false;
    bool multiMove = false;
    bool marker = false;
    UIF::CUIFColor gridColor;
    std::int32_t selectedSegment = -1;
    std::int32_t highlightMode = 0;
    UIF::CUIFColor barColor;
    std::int32_t barOffset = 0;
    std::int32_t mappingMode = 0;
    std::int32_t xAdjustment = 0;
    std::int32_t repeatMode = 1;
    std::int32_t iconMode = 0;
    UIF::CUIFColor lineColor{50, 50, 50};
    UIF::CUIFColor highlightColor{0, 0, 255};
    std::int32_t highlightWidth = 1;
    std::int32_t lineWidth = 1;
    std::int32_t yOffset = 0;
    // 1: outlined in the background colour, 2: outlined in the highlight colour, else nothing.
    std::int32_t frameMode = 0;
    UIF::CUIFColor backgroundColor{50, 50, 50};
    // The stitch editor's width band and millimetre grid (unset: neither), and how many
    // copies of its pattern it draws one after the other.
    UIF::CUIFColor bandColor;
    std::int32_t repetitions = 1;

private:
    explicit CUICSewStitchView(std::string name);
    ~CUICSewStitchView() override;

    CStitchMapping m_mapping;
    std::string m_name;
    MMU::CRcPtr<CActionMappingTransition> m_transition;
    MMU::CRcPtr<CModelZoom> m_zoomModel;
    CUICSewStitchSnapshotPattern* m_snapshot = nullptr;
    UIF::CUIFWidget* m_widget = nullptr;
};

}  // namespace UICSew

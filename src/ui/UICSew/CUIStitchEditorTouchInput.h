// The touches on the editor's stitch view, by touch mode: 0 places a point that follows the
// finger, 1 draws a freehand stroke, 2 pans the view, 3 selects the nearest point and moves
// the selection. It is the pointer callback of the widget that shows the editor (press, moves
// and release) and works through the stitch view registered under the widget's style name;
// it holds the editor without a reference, and an editor that goes detaches it. Window thread.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UIF/IUIFActionPosCB.h"

namespace UICSew {

class CStitchMapping;

class CUIStitchEditor::CTouchInput : public UIF::IUIFActionPosCB {
public:
    enum EMode : int { MODE_PLACE = 0, MODE_FREEHAND = 1, MODE_PAN = 2, MODE_SELECT = 3 };
    // A movement of a touch of more than this many pixels from where it went down is a drag.
    static constexpr std::int32_t kTapPixels = 5;
    // A touch nearer than this to the current point's pixel takes its x or y.
    static constexpr std::int32_t kSnapPixels = 8;

    class CModelTouchMode : public UIF::CUIFValueModel {
    public:
        float getMin() override { return 0; }
        float getMax() override { return 3; }
        float getValue() override { return float(m_mode); }
        void setValue(float value) override
        {
            m_mode = int(value);
            notifyAll();
        }
        int getMode() const { return m_mode; }

    private:
        int m_mode = MODE_FREEHAND;
    };

    explicit CTouchInput(CUIStitchEditor& editor);

    CModelTouchMode* getTouchMode() const { return m_touchMode.get(); }
    // A pointer event of the widget; nothing without a stitch view of the widget's style.
    void onPointer(PegThing* widget, const UIF::CUIFPointerEvent& event) override;
    void detach() { m_editor = nullptr; }
    // One position event at pixel (x, y), moved by (dx, dy) since the last, on a view with
    // that mapping (panning changes it).
    void onPosition(CStitchMapping& mapping, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy,
                    bool pressed);
    int getState() const { return m_state; }

private:
    void touchDown(CStitchMapping& mapping, std::int32_t px, std::int32_t py, std::int32_t tx, std::int32_t ty);
    void drag(CStitchMapping& mapping, std::int32_t dx, std::int32_t dy, std::int32_t tx, std::int32_t ty);
    void lift();

    CUIStitchEditor* m_editor;
    // The widget of the event being handled, or none.
    UIF::CUIFWidget* m_widget = nullptr;
    MMU::CRcPtr<CModelTouchMode> m_touchMode;
    int m_state = 0;
    std::int32_t m_startX = 0;
    std::int32_t m_startY = 0;
    std::int32_t m_startScreenX = 0;
    std::int32_t m_startScreenY = 0;
};

}  // namespace UICSew

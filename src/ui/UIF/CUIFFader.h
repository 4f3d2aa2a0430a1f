// A slide transition: executing the fader moves a widget (or feeds a position callback) along a
// precomputed path, one point per kit tick, with linear or eased curves (2 to 13: quadratic,
// cubic, quartic and exponential, each out, in and in-out; 1 stands for 11). Direction 0 slides
// in from the offset to the widget's place, 1 slides out to the offset. Move mode 1 (and 2 for
// a slide-in of a widget wider than 200 pixels) moves a screen capture of the widget instead of
// redrawing it at every step; the moving capture takes no touch. When a run ends the apply
// action runs with the widget.
//
// CModel is a deck's page model that waits for its exit fader: a new value first slides the
// current page out and reaches the inner model only when that run ends.
//
// The fader is a kit thing (it gets messages and owns timer 142) that is never in the tree; it
// lives as long as the action lists that hold it.
#pragma once

#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionCB.h"
#include "ui/UIF/IUIFActionPosCB.h"

namespace UIF {

class CUIFWidget;

class CUIFFader : public PegThing, public IUIFActionCB {
public:
    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Point&) const = default;
    };

    class CModel : public CUIFValueModel, public CUIFModelCB {
    public:
        // Runs the value into the inner model directly.
        class CActionApply : public IUIFActionCB {
        public:
            CActionApply(CModel* model, float value) : m_model(model), m_value(value) {}
            void execute(PegThing*) override { m_model->m_inner->setValue(m_value); }

        private:
            CModel* m_model;
            float m_value;
        };
        class CActionRegisterExitValueFader : public IUIFActionCB {
        public:
            // A failed check without a model.
            CActionRegisterExitValueFader(CModel* model, CUIFFader* fader);
            void execute(PegThing*) override { m_model->setExitFader(m_fader.get()); }

        private:
            CModel* m_model;
            MMU::CRcPtr<CUIFFader> m_fader;
        };

        // A default value model when there is no inner model.
        explicit CModel(CUIFValueModel* inner = nullptr);
        ~CModel() override;

        float getDefault() override { return m_inner->getDefault(); }
        float getMax() override { return m_inner->getMax(); }
        float getMin() override { return m_inner->getMin(); }
        float getValue() override { return m_inner->getValue(); }
        void setDefault(float value) override { m_inner->setDefault(value); }
        void setMax(float value) override { m_inner->setMax(value); }
        void setMin(float value) override { m_inner->setMin(value); }
        // The same value only notifies; with an exit fader the change waits for its run.
        void setValue(float value) override;
        void onModelChanged() override { notifyAll(); }
        void setExitFader(CUIFFader* fader) { m_exitFader = fader; }
        CUIFFader* getExitFader() const { return m_exitFader.get(); }

    private:
        MMU::CRcPtr<CUIFValueModel> m_inner;
        MMU::CRcPtr<CUIFFader> m_exitFader;
    };

    // The widget form; a failed check without a widget.
    CUIFFader(CUIFWidget* widget, std::int32_t direction, std::int32_t dx, std::int32_t dy, std::int32_t easing,
              std::int32_t durationMs, IUIFActionCB* apply = nullptr, std::int32_t moveMode = 2);
    // The position-callback form: each step reports base + the path point.
    CUIFFader(std::int32_t direction, std::int32_t baseX, std::int32_t baseY, std::int32_t dx, std::int32_t dy,
              std::int32_t easing, std::int32_t durationMs, IUIFActionPosCB* transition, IUIFActionCB* apply = nullptr);
    ~CUIFFader() override;

    void execute(PegThing* source) override;
    int Message(const PegMessage& mesg) override;
    bool isActive() const { return m_running; }
    void setApplyAction(IUIFActionCB* action) { m_apply = action; }
    void setTransitionAction(IUIFActionPosCB* action) { m_transition = action; }
    IUIFActionCB* getApplyAction() const { return m_apply.get(); }

    void buildPath();
    // One step; whether the run goes on.
    bool step();
    void finish();
    const std::vector<Point>& getPath() const { return m_path; }

private:
    void clearPath();
    void moveWidget(const Point& delta);
    bool usesCapture() const;
    void dropFixedBitmap();

    std::int32_t m_easing;
    std::size_t m_stepIndex = 0;
    Point m_offset;
    std::int32_t m_direction;
    std::int32_t m_moveMode;
    bool m_running = false;
    PegCapture* m_capture = nullptr;
    Point m_base;
    std::int32_t m_duration;
    std::vector<Point> m_path;
    CUIFWidget* m_widget;
    MMU::CRcPtr<IUIFActionCB> m_apply;
    MMU::CRcPtr<IUIFActionPosCB> m_transition;
    Point m_lastDelta;
};

}  // namespace UIF

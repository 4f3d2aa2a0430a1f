// The base of every widget of the display (panels, buttons, lists, card decks, bar graphs): a
// kit thing placed relative to its parent, bound to a presentation model and dressed with one
// visual aspect per state. It observes its model: a change adds its area to the pending invalid
// area (drawn once after the current batch of messages), a model that says invisible shrinks
// the widget to an empty rectangle (collapsed) until it says visible again, and a flash time
// shows the active look for a while after each change. Drawing takes the aspect of the current
// state (0 normal, 1 disabled, 2 selected, 3 selected and disabled, 4 active, 5 active and
// disabled, 6 pressed) and draws fill and frame, background picture, content picture, label
// and value text, the children and an overlay, in that order.
//
// Input, actions and timers (CUIFWidgetInput.cpp): seven lists of actions and callbacks (click,
// gesture, hide, pointer-down, pointer-up, pointer-move, show), the class-wide press observers,
// a timed action, and the nested actions that start, stop and free things. Texts are placed and
// wrapped by drawText (CUIFWidgetText.cpp).
//
// Touches go to the topmost widget under the point that takes them: clickables, HTML panels,
// popup panels, interactive bar graphs, widgets with pointer or gesture callbacks or an animated
// picture, and widgets marked absorbing. Other panels, decks and cards let a touch through to
// what lies beneath them.
//
// Every widget sets the kit's type byte to 80 ("P"), by which code walking the kit's tree knows
// widgets. Window thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFModel.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFActionCB.h"
#include "ui/UIF/IUIFActionPosCB.h"
#include "ui/UIF/IUIFBitmapCB.h"

namespace UIF {

class CUIFPresentationModel;
class CUIFWidget;
class IUIFNumericValueProvider;
class IUIFTextProvider;

// The class-wide visual-style hook (the named style registry): applied to each widget before
// it draws.
class IUIFVisualStyleHook {
public:
    virtual ~IUIFVisualStyleHook() = default;
    virtual void applyStyles(CUIFWidget* widget) = 0;
};

class CUIFWidget : public PegThing, public CUIFModelCB, public IUIFBitmapCB {
public:
    static constexpr std::uint8_t kWidgetType = 80;
    enum Kind : std::int32_t { kPanel = 0, kCardDeck = 1, kBarGraph = 2, kValueButton = 3, kActionButton = 4, kList = 5 };
    enum State : std::int32_t {
        kNormal = 0, kDisabled = 1, kSelected = 2, kSelectedDisabled = 3, kActive = 4, kActiveDisabled = 5, kPressed = 6
    };
    // Status bits: a dialog layer, a top thing that keeps what is under it shown, added by screens.
    static constexpr std::uint16_t kStatusDialog = 0x4000;
    static constexpr std::uint16_t kStatusKeepBelow = 0x2000;
    static constexpr std::uint16_t kStatusScreen = 0x8000;
    // Timer ids of the widget family.
    static constexpr std::uint16_t kTimerRepeat = 1;
    static constexpr std::uint16_t kTimerMotion = 2;
    static constexpr std::uint16_t kTimerFlash = 140;
    static constexpr std::uint16_t kTimerTimed = 141;
    static constexpr std::uint16_t kTimerFader = 142;
    // The framework's own message: close a widget later, start a fader.
    static constexpr std::uint16_t kMessageFramework = FIRST_USER_MESSAGE;
    // One kit tick.
    static constexpr std::int32_t kTickMs = 50;

    class CActionTimed;
    class CActionStopTimed;
    class CActionFreeResources;
    class CActionSendPEGMessage;

    CUIFWidget(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    // The same look: position, size, style, status, signals, id, aspects 0 to 9 (shared), step,
    // help topic, the click actions (shared) and clones of the widget children.
    CUIFWidget(const CUIFWidget& source);
    ~CUIFWidget() override;
    CUIFWidget& operator=(const CUIFWidget&) = delete;

    int Message(const PegMessage& mesg) override;
    void Draw() override;
    // Marked absorbing, with pointer or gesture callbacks, or animating a picture it may toggle.
    bool TakesPointer() override;

    virtual void setAspect(CUIFVisualAspect* aspect);
    virtual CUIFWidget* clone() = 0;
    virtual void closeLater();
    virtual void drawBitmap(PegThing* thing, CUIFBitmapDescriptor* descriptor, IUIFBitmapProvider* provider,
                            const PegRect& area, PegRect* remaining);
    virtual void freeResources(int level);
    virtual std::int32_t getStateIndex();
    virtual const char* getHelpTopic();
    virtual CUIFPresentationModel* getPresentationModel() = 0;
    virtual std::int32_t getKind() = 0;
    virtual bool isActive();
    virtual bool isEnabled();
    virtual bool isEmpty();
    virtual bool hasNoFill();
    virtual bool isSelected();
    virtual bool isVisible();
    virtual void setPosition(PegPoint point);
    virtual void removeClickAction(IUIFActionCB* action);
    virtual void removeGestureCB(IUIFActionGestureCB* callback);
    virtual void removeHideAction(IUIFActionCB* action);
    virtual void removePosAction(IUIFActionPosCB* callback);
    virtual void removePointerUpAction(IUIFActionPosCB* callback);
    virtual void removePointerMoveAction(IUIFActionPosCB* callback);
    virtual void removeShowAction(IUIFActionCB* action);
    virtual void invalidate(bool now);
    virtual void drawBehindContent() {}
    virtual void drawContent();
    virtual void drawOverlay() {}
    virtual void drawFrame();
    virtual void updatePosition();
    // The model handling: collapse or restore, flash, or a redraw later.
    void onModelChanged() override;

    // Geometry (the stored size moves the widget at the next updatePosition or size message).
    std::int32_t getWidth() const { return m_width; }
    std::int32_t getHeight() const { return m_height; }
    void setWidth(std::int32_t width) { m_width = width; }
    void setHeight(std::int32_t height) { m_height = height; }
    PegPoint getPosition() const { return PegPoint{m_x, m_y}; }
    void centerIn(PegThing* thing);
    bool isCollapsed() const { return m_collapsed; }

    // Aspects.
    CUIFVisualAspect* findAspect(std::int32_t stateIndex) const;
    // The aspect of the index, made (derived from 0, 2 or 4 for 1, 3 and 5) when missing.
    CUIFVisualAspect* getAspect(std::int32_t stateIndex);
    CUIFVisualAspect* getCurrentAspect();
    void setLabelText(IUIFTextProvider* provider);
    void setValueText(IUIFTextProvider* provider);

    void setHelpTopic(const char* name) { m_helpTopic = name; }
    void setStyleName(const char* name) { m_styleName = name; }
    const char* getStyleName() const { return m_styleName; }
    void setStep(float step) { m_step = step; }
    void setStepInt(int step) { m_step = float(step); }
    float getStep() const { return m_step; }
    void setFixedBitmap(PegBitmap* bitmap) { m_fixedBitmap = bitmap; }
    PegBitmap* getFixedBitmap() const { return m_fixedBitmap; }
    // A widget drawn as a fixed bitmap (a slide moving its captured picture), or inside one,
    // takes no touch: the picture passes the point for a moment only, and the touch was meant
    // for what rests there.
    bool isInMotion() const;
    void setFlashTime(std::int32_t ms);
    std::int32_t getFlashTime() const { return m_flashTime; }
    void clearStyleFlag8() { Style(Style() & ~0x0008); }
    // A widget marked absorbing takes every touch on it, also where nothing of it reacts.
    void setAbsorbsPointer(bool on) { m_absorbsPointer = on; }
    bool getAbsorbsPointer() const { return m_absorbsPointer; }

    static void setVisualStyleRegistry(IUIFVisualStyleHook* registry);
    static IUIFVisualStyleHook* getVisualStyleRegistry();
    static bool isWidget(const PegThing* thing) { return thing && thing->Type() == kWidgetType; }

    // The fill colour of the nearest widget ancestor whose current aspect shows one; an empty
    // colour when none does.
    CUIFColor inheritedFillColor();
    bool overlapsEarlierSibling() const;
    bool isInPresentation() const;
    bool allowsPlayPause() const;
    bool wantsPlayPause(IUIFBitmapProvider*) override { return allowsPlayPause(); }
    void onBitmapChanged(IUIFBitmapProvider*) override { invalidate(false); }

    // Drawing helpers.
    void drawBitmapText(PegPoint point, const char* text, const CUIFColor& colour, const PegFont* font);
    void drawScreenPrimitive(const PegRect& rect, const PegColor& brush, int width);
    // The text of the provider (or the rounded number) placed in the area; the remaining area
    // is stored when asked for (it may be the area itself).
    void drawText(CUIFTextDescriptor* descriptor, IUIFTextProvider* text, IUIFNumericValueProvider* number, PegRect area,
                  PegRect* remaining);

    // The pending invalid area of the framework.
    static void invalidateRect(const PegRect& rect);
    static void flushInvalidArea();

    // Action lists.
    void addClickAction(IUIFActionCB* action);
    void addGestureCB(IUIFActionGestureCB* callback);
    void addHideAction(IUIFActionCB* action);
    void addPosAction(IUIFActionPosCB* callback);
    void addPosActionCB(IUIFActionCB* action);
    void addPointerUpAction(IUIFActionPosCB* callback);
    void addPointerUpActionCB(IUIFActionCB* action);
    void addPointerMoveAction(IUIFActionPosCB* callback);
    void addShowAction(IUIFActionCB* action);
    void runClickActions();
    void runGestureCBs(const CUIFGestureEvent& event);
    void runHideActions();
    void runShowActions();
    void runPointerDownCBs(std::int32_t x, std::int32_t y);
    void runPointerUpCBs(std::int32_t x, std::int32_t y);
    void runPointerMoveCBs(const CUIFPointerEvent& event);

    // Press observers of all clickables.
    static void addPressObserver(IUIFActionCB* action);
    static void removePressObserver(IUIFActionCB* action);
    static void notifyPressObservers(CUIFWidget* widget);

    // Timed behaviour: the new timed action (held by the widget) is returned for the caller to
    // attach, usually as a show action.
    CActionTimed* setTimedAction(std::int32_t delayMs, std::int32_t periodMs, IUIFActionCB* action);
    IUIFActionCB* newActionStopTimed();
    void stopTimedAction();
    IUIFActionCB* newActionFreeResources(int level);
    // A press and release at the client's top-left corner, when shown, visible and enabled.
    void click();
    // Fills the widget with an HTML panel (3 pixels inside a frame style other than 0 and 1)
    // showing the page; marks the widget a screen (CUIFHTMLPanel.cpp).
    void showHtml(const char* page);

protected:
    // Collapses the widget to an empty rectangle at its top-left corner.
    void collapse();
    // Binds a model by the framework's pattern: the same one does nothing; the old one is
    // detached and released, the new one held and attached; a shown widget handles the change
    // at once.
    template <class M>
    void bind(MMU::CRcPtr<M>& slot, M* model)
    {
        if (slot.get() == model) return;
        if (!slot.isNull()) slot->detach(this);
        slot = model;
        if (model) model->attach(this);
        if (StatusIs(PSF_VISIBLE)) onModelChanged();
    }
    template <class M>
    void unbind(MMU::CRcPtr<M>& slot)
    {
        if (!slot.isNull()) slot->detach(this);
        slot = nullptr;
    }

private:
    template <class T>
    using List = std::vector<MMU::CRcPtr<T>>;
    template <class T>
    static void addTo(List<T>& list, T* entry);
    template <class T>
    static void removeFrom(List<T>& list, T* entry);
    void runPositionList(const List<IUIFActionPosCB>& list, const CUIFPointerEvent& event);
    void runActionList(const List<IUIFActionCB>& list);
    int handleWidgetMessage(const PegMessage& mesg);
    void drawCutCorners(const PegColor& brush);

    bool m_absorbsPointer = false;
    std::int32_t m_flashTime = 0;
    std::int16_t m_height;
    const char* m_helpTopic = nullptr;
    bool m_collapsed = false;
    PegBitmap* m_fixedBitmap = nullptr;
    std::int16_t m_x;
    std::int16_t m_y;
    float m_step = 0.0f;
    const char* m_styleName = nullptr;
    std::int16_t m_width;
    List<IUIFActionCB> m_clickActions;
    List<IUIFActionGestureCB> m_gestureCBs;
    List<IUIFActionCB> m_hideActions;
    List<IUIFActionPosCB> m_pointerDownCBs;
    List<IUIFActionPosCB> m_pointerUpCBs;
    List<IUIFActionPosCB> m_pointerMoveCBs;
    List<IUIFActionCB> m_showActions;
    MMU::CRcPtr<IUIFActionCB> m_timedAction;
    List<CUIFVisualAspect> m_aspects;
};

// Starts a kit timer on its own thing (never in the tree) and runs the wrapped action with no
// source when it expires: after the delay, then every period (0: once). Times are rounded down
// to 50 ms ticks, the delay to at least one tick.
class CUIFWidget::CActionTimed : public PegThing, public IUIFActionCB {
public:
    // A failed check without an action.
    CActionTimed(std::int32_t delayMs, std::int32_t periodMs, IUIFActionCB* action);
    ~CActionTimed() override;

    void execute(PegThing* source) override;
    int Message(const PegMessage& mesg) override;
    void stop();
    std::int32_t getDelayTicks() const { return m_delay; }
    std::int32_t getPeriodTicks() const { return m_period; }

private:
    std::int32_t m_delay;
    std::int32_t m_period;
    MMU::CRcPtr<IUIFActionCB> m_action;
};

class CUIFWidget::CActionStopTimed : public IUIFActionCB {
public:
    explicit CActionStopTimed(CUIFWidget* widget) : m_widget(widget) {}
    void execute(PegThing*) override { m_widget->stopTimedAction(); }

private:
    CUIFWidget* m_widget;
};

class CUIFWidget::CActionFreeResources : public IUIFActionCB {
public:
    CActionFreeResources(CUIFWidget* widget, int level) : m_widget(widget), m_level(level) {}
    void execute(PegThing*) override { m_widget->freeResources(m_level); }

private:
    CUIFWidget* m_widget;
    int m_level;
};

// Posts a kit message of the type, addressed to the source thing.
class CUIFWidget::CActionSendPEGMessage : public IUIFActionCB {
public:
    explicit CActionSendPEGMessage(std::uint16_t type) : m_type(type) {}
    void execute(PegThing* source) override;

private:
    std::uint16_t m_type;
};

}  // namespace UIF

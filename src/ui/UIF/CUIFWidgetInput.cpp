// The widget's input half: kit messages, the seven action lists, press observers, timed actions.
#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegMessageQueue.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {

namespace {

std::vector<MMU::CRcPtr<IUIFActionCB>>& pressObservers()
{
    // Allocated once and never freed, so the list can still be used by code that runs while other
    // statics are being destroyed at exit.
    static auto* list = new std::vector<MMU::CRcPtr<IUIFActionCB>>;
    return *list;
}

void post(const PegMessage& mesg)
{
    // Without a message queue the message is dropped, and the caller isn't told.
    if (PegMessageQueue* queue = PegThing::MessageQueue()) queue->Push(mesg);
}

}  // namespace

// Entries are compared by address: null is ignored, and adding the same object twice leaves one
// entry, so it runs once per event. The list holds a counted pointer, which keeps the entry alive
// until it is removed and any running copy of the list has ended.
template <class T>
void CUIFWidget::addTo(List<T>& list, T* entry)
{
    if (!entry) return;
    if (std::any_of(list.begin(), list.end(), [entry](const MMU::CRcPtr<T>& e) { return e.get() == entry; })) return;
    list.emplace_back(entry);
}

template <class T>
void CUIFWidget::removeFrom(List<T>& list, T* entry)
{
    if (!entry) return;
    std::erase_if(list, [entry](const MMU::CRcPtr<T>& e) { return e.get() == entry; });
}

void CUIFWidget::addClickAction(IUIFActionCB* action) { addTo(m_clickActions, action); }
void CUIFWidget::addGestureCB(IUIFActionGestureCB* callback) { addTo(m_gestureCBs, callback); }
void CUIFWidget::addHideAction(IUIFActionCB* action) { addTo(m_hideActions, action); }
void CUIFWidget::addPosAction(IUIFActionPosCB* callback) { addTo(m_pointerDownCBs, callback); }
void CUIFWidget::addPointerUpAction(IUIFActionPosCB* callback) { addTo(m_pointerUpCBs, callback); }
void CUIFWidget::addPointerMoveAction(IUIFActionPosCB* callback) { addTo(m_pointerMoveCBs, callback); }
void CUIFWidget::addShowAction(IUIFActionCB* action) { addTo(m_showActions, action); }

// Wraps the action in a new adapter, so the duplicate check of addTo doesn't apply here: adding
// one action twice makes it run twice per press. The list holds the adapter and not the action, so
// an entry can only be matched by the adapter's address.
void CUIFWidget::addPosActionCB(IUIFActionCB* action)
{
    if (action) m_pointerDownCBs.emplace_back(new CUIFActionPosToActionCB(action));
}

void CUIFWidget::addPointerUpActionCB(IUIFActionCB* action)
{
    if (action) m_pointerUpCBs.emplace_back(new CUIFActionPosToActionCB(action));
}

void CUIFWidget::removeClickAction(IUIFActionCB* action) { removeFrom(m_clickActions, action); }
void CUIFWidget::removeGestureCB(IUIFActionGestureCB* callback) { removeFrom(m_gestureCBs, callback); }
void CUIFWidget::removeHideAction(IUIFActionCB* action) { removeFrom(m_hideActions, action); }
void CUIFWidget::removePosAction(IUIFActionPosCB* callback) { removeFrom(m_pointerDownCBs, callback); }
void CUIFWidget::removePointerUpAction(IUIFActionPosCB* callback) { removeFrom(m_pointerUpCBs, callback); }
void CUIFWidget::removePointerMoveAction(IUIFActionPosCB* callback) { removeFrom(m_pointerMoveCBs, callback); }
void CUIFWidget::removeShowAction(IUIFActionCB* action) { removeFrom(m_showActions, action); }

// The lists run on copies: an entry may change the lists, or close the widget.
void CUIFWidget::runActionList(const List<IUIFActionCB>& list)
{
    const List<IUIFActionCB> entries = list;
    for (const auto& entry : entries) entry->execute(this);
}

void CUIFWidget::runPositionList(const List<IUIFActionPosCB>& list, const CUIFPointerEvent& event)
{
    const List<IUIFActionPosCB> entries = list;
    for (const auto& entry : entries) entry->onPointer(this, event);
}

void CUIFWidget::runClickActions() { runActionList(m_clickActions); }
void CUIFWidget::runHideActions() { runActionList(m_hideActions); }
void CUIFWidget::runShowActions() { runActionList(m_showActions); }

void CUIFWidget::runGestureCBs(const CUIFGestureEvent& event)
{
    const List<IUIFActionGestureCB> entries = m_gestureCBs;
    for (const auto& entry : entries) entry->onGesture(this, event);
}

void CUIFWidget::runPointerDownCBs(std::int32_t x, std::int32_t y)
{
    // The movement is 0, 0 because a press has no previous position to measure from; the last
    // field marks the pointer as down.
    runPositionList(m_pointerDownCBs, CUIFPointerEvent{0, 0, x, y, true});
}

void CUIFWidget::runPointerUpCBs(std::int32_t x, std::int32_t y)
{
    runPositionList(m_pointerUpCBs, CUIFPointerEvent{0, 0, x, y, false});
}

void CUIFWidget::runPointerMoveCBs(const CUIFPointerEvent& event)
{
    runPositionList(m_pointerMoveCBs, event);
}

void CUIFWidget::addPressObserver(IUIFActionCB* action)
{
    addTo(pressObservers(), action);
}

void CUIFWidget::removePressObserver(IUIFActionCB* action)
{
    removeFrom(pressObservers(), action);
}

void CUIFWidget::notifyPressObservers(CUIFWidget* widget)
{
    // Iterates over a copy, so an observer may add or remove observers while it runs. One removed
    // during the round is still told in that round, because the copy holds it.
    const auto observers = pressObservers();
    for (const auto& observer : observers) observer->execute(widget);
}

// Click, show and hide actions don't count here: a widget with only those returns false unless it
// absorbs the pointer or shows an animation that may be toggled.
bool CUIFWidget::TakesPointer()
{
    if (m_absorbsPointer || (isWatching() && allowsPlayPause())) return true;
    return !m_pointerDownCBs.empty() || !m_pointerUpCBs.empty() || !m_pointerMoveCBs.empty() || !m_gestureCBs.empty();
}

// Messages

int CUIFWidget::Message(const PegMessage& mesg)
{
    return handleWidgetMessage(mesg);
}

int CUIFWidget::handleWidgetMessage(const PegMessage& mesg)
{
    switch (mesg.wType) {
    case PM_SIZE: {
        // The base class handles the new size first; the cached width and height are then taken
        // from the message's rectangle and cut to 16 bits.
        const int result = PegThing::Message(mesg);
        m_width = static_cast<std::int16_t>(mesg.Rect.Width());
        m_height = static_cast<std::int16_t>(mesg.Rect.Height());
        return result;
    }
    case PM_HIDE: {
        const int result = PegThing::Message(mesg);
        // A hide that finds m_collapsed set uses up the flag and skips the hide actions, so they
        // run only for a hide that isn't part of a collapse. The next hide runs them again.
        if (m_collapsed) {
            m_collapsed = false;
        } else {
            runHideActions();
        }
        if (m_flashTime != 0) KillTimer(kTimerFlash);
        // Null drops all of this widget's pairs, so providers no longer notify a hidden widget.
        unwatch(nullptr);
        return result;
    }
    case PM_SHOW:
        updatePosition();
        // The sign of m_flashTime is state: negative means a flash is waiting for its timer,
        // positive that none is. Showing the widget clears a waiting flash but keeps the duration,
        // so -300 becomes 300.
        m_flashTime = std::abs(m_flashTime);
        if (isVisible()) {
            runShowActions();
        } else {
            collapse();
        }
        return PegThing::Message(mesg);
    case PM_POINTER_MOVE: {
        const bool pressed = mesg.lData == 1;
        // Moves without a press are always reported, but a drag only while this widget owns the
        // pointer, so a drag that belongs to another thing doesn't reach these callbacks.
        if (!pressed || StatusIs(PSF_OWNS_POINTER))
            runPointerMoveCBs(CUIFPointerEvent{mesg.Dx(), mesg.Dy(), mesg.Point.x, mesg.Point.y, pressed});
        // Animated pictures are offered horizontal drags only; a purely vertical move has Dx() of
        // 0 and is skipped.
        if (pressed && mesg.Dx() != 0) offerMove(pressed, mesg.Dx());
        return PegThing::Message(mesg);
    }
    case PM_LBUTTONDOWN:
        // Runs before the press callbacks, so they see the animation already toggled. It does
        // nothing when the widget watches no provider.
        if (allowsPlayPause()) togglePlay(nullptr);
        runPointerDownCBs(mesg.Point.x, mesg.Point.y);
        return PegThing::Message(mesg);
    case PM_TIMER:
        if (mesg.lData == kTimerFlash) {
            // The flash ends once: the timer is stopped, and only a negative duration is flipped
            // back and causes a redraw, so a late tick after PM_SHOW changes nothing.
            KillTimer(kTimerFlash);
            if (m_flashTime < 0) {
                m_flashTime = -m_flashTime;
                invalidateRect(mClip);
            }
        }
        return PegThing::Message(mesg);
    case kMessageFramework:
        if (m_flashTime != 0) KillTimer(kTimerFlash);
        Destroy(this);
        return PegThing::Message(mesg);
    default:
        break;
    }
    // Relies on the gesture message types being contiguous. They end here with 0 and aren't passed
    // to the base class.
    if (mesg.wType >= PM_ZOOM_BEGIN && mesg.wType <= PM_TWO_FINGER_TAP) {
        if (mesg.wType == PM_ZOOM_BEGIN || mesg.wType == PM_ROTATE_BEGIN || mesg.wType == PM_PAN_BEGIN) CapturePointer();
        // Loops until the status flag clears, so that captures left over from several begin
        // messages are all given back.
        if (mesg.wType == PM_ZOOM_END || mesg.wType == PM_ROTATE_END || mesg.wType == PM_PAN_END) {
            while (StatusIs(PSF_OWNS_POINTER)) ReleasePointer();
        }
        runGestureCBs(CUIFGestureEvent{mesg.Dx(), mesg.Dy(), IUIFActionGestureCB::gestureKind(mesg.wType), mesg.Point.x,
                                       mesg.Point.y, mesg.lData});
        return 0;
    }
    return PegThing::Message(mesg);
}

// Posts the message on which handleWidgetMessage destroys the widget, so destruction waits until
// the queue delivers it instead of happening inside the caller.
void CUIFWidget::closeLater()
{
    post(PegMessage(kMessageFramework, this));
}

// Simulates a tap at the top left corner of the client area. The press is handled before this
// returns, while the release is queued and so arrives after it. Nothing happens unless both the
// widget and its model are visible and the model is enabled.
void CUIFWidget::click()
{
    CUIFPresentationModel* model = getPresentationModel();
    if (!StatusIs(PSF_VISIBLE) || !model || !model->isVisible() || !model->isEnabled()) return;
    PegMessage down(PM_LBUTTONDOWN, this);
    down.Point = PegPoint{mClient.wLeft, mClient.wTop};
    down.lData = 1;
    Message(down);
    PegMessage up(PM_LBUTTONUP, this);
    up.Point = down.Point;
    post(up);
}

// Timed behaviour

CUIFWidget::CActionTimed* CUIFWidget::setTimedAction(std::int32_t delayMs, std::int32_t periodMs, IUIFActionCB* action)
{
    // The old timer must be stopped before its object is replaced: someone else may still hold
    // that object, and it would go on firing. The new one is only stored here; its timer starts
    // when its execute runs.
    stopTimedAction();
    auto* timed = new CActionTimed(delayMs, periodMs, action);
    m_timedAction = timed;
    return timed;
}

// Only the timer ends. The object stays in m_timedAction and can be started again through execute.
void CUIFWidget::stopTimedAction()
{
    if (!m_timedAction.isNull()) static_cast<CActionTimed*>(m_timedAction.get())->stop();
}

IUIFActionCB* CUIFWidget::newActionStopTimed()
{
    return new CActionStopTimed(this);
}

IUIFActionCB* CUIFWidget::newActionFreeResources(int level)
{
    return new CActionFreeResources(this, level);
}

// Times are turned into whole ticks, rounding down. A delay shorter than one tick becomes 1, while
// a period shorter than one tick becomes 0. The action must not be null, since Message runs it
// without a check.
CUIFWidget::CActionTimed::CActionTimed(std::int32_t delayMs, std::int32_t periodMs, IUIFActionCB* action)
    : PegThing(0, FF_NONE), m_delay(std::max(1, delayMs / kTickMs)), m_period(std::max(0, periodMs / kTickMs)), m_action(action)
{
    QEL_ASSERT(action != nullptr);
}

CUIFWidget::CActionTimed::~CActionTimed()
{
    stop();
}

void CUIFWidget::CActionTimed::execute(PegThing*)
{
    SetTimer(kTimerTimed, m_delay, m_period);
}

void CUIFWidget::CActionTimed::stop()
{
    KillTimer(kTimerTimed);
}

int CUIFWidget::CActionTimed::Message(const PegMessage& mesg)
{
    if (mesg.wType == PM_TIMER && mesg.lData == kTimerTimed) {
        // The action may release this one (a widget that closes): hold it while it runs.
        MMU::CRcPtr<IUIFActionCB> self(this);
        // The source is null because a timer triggers it, so actions used here must cope without
        // one.
        m_action->execute(nullptr);
    }
    return 0;
}

// The source becomes the target of the message, which is queued and not handled during the call.
void CUIFWidget::CActionSendPEGMessage::execute(PegThing* source)
{
    post(PegMessage(m_type, source));
}

}  // namespace UIF

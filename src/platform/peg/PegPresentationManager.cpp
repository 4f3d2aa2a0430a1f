/*
 * Runs the message loop and decides which thing gets each message. Execute and RunModal both
 * repeat LoopStep, which pops a message, dispatches it and then deletes destroyed things. The
 * capture stack, the thing under the pointer and the focus are plain pointers to things owned
 * elsewhere, so ForgetThing has to be called before one of them goes away. mExiting is shared by
 * the nested loops, which is how one exit ends them all.
 */
#include "platform/peg/PegPresentationManager.h"

#include <algorithm>

#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegWindow.h"

namespace {

bool isPenMessage(std::uint16_t type)
{
    return type == PM_POINTER_MOVE || type == PM_LBUTTONDOWN || type == PM_LBUTTONUP;
}

bool isGesture(std::uint16_t type)
{
    // This and isKey test ranges, so they rely on the enum values in between belonging to the same
    // group.
    return type >= PM_ZOOM_BEGIN && type <= PM_TWO_FINGER_TAP;
}

bool isKey(std::uint16_t type)
{
    return type >= PM_KEY && type <= PM_PASTE;
}

}  // namespace

PegPresentationManager::PegPresentationManager(const PegRect& rect) : PegThing(rect)
{
    AddStatus(PSF_VISIBLE);
}

PegPresentationManager::~PegPresentationManager()
{
    while (PegThing* child = First()) Remove(child, false);
    // Cleared first so that none of these is left pointing at a thing deleted below.
    mCapture.clear();
    mPointerOver = nullptr;
    mFocus = nullptr;
    PegThing::DeleteDestroyed();
}

int PegPresentationManager::Message(const PegMessage& mesg)
{
    switch (mesg.wType) {
    case PM_EXIT:
        mExiting = true;
        return 0;
    case PM_DRAW:
        Redraw(mReal);
        return 0;
    default:
        return PegThing::Message(mesg);
    }
}

void PegPresentationManager::Draw()
{
    BeginDraw();
    Rectangle(mReal, PegColor(mColor, mColor, CF_FILL), 0);
    DrawChildren();
    EndDraw();
}

void PegPresentationManager::Redraw(const PegRect& area)
{
    PegScreen* screen = Screen();
    if (screen && screen->DrawNesting() > 0) {
        // Inside an outer draw, whose invalidated area may be far larger than this one.
        screen->DrawAreaAlone(area & mClip, [this] { Draw(); });
        return;
    }
    Invalidate(area);
    Draw();
}

bool PegPresentationManager::LoopStep(int depth)
{
    PegMessageQueue* queue = MessageQueue();
    PegMessage mesg;
    if (!queue || !queue->Pop(mesg)) return false;
    // An exit is caught before dispatch, so it ends the loop even when it carries a target.
    if (mesg.wType == PM_EXIT) {
        mExiting = true;
        return false;
    }
    DispatchMessage(mesg);
    // Deleting waits until the handler has returned, since a handler may destroy the very thing it
    // runs in. The depth is the loop's number: 1 for an Execute on its own, 2 for a modal loop
    // inside it.
    PegThing::DeleteDestroyed(depth);
    return true;
}

int PegPresentationManager::Execute()
{
    mExiting = false;
    const int depth = ++mLoopDepth;
    bool dry = false;
    while (!mExiting) {
        if (!LoopStep(depth)) {
            // LoopStep answers false both for an exit and for an empty queue; mExiting tells them
            // apart.
            dry = !mExiting;
            break;
        }
    }
    --mLoopDepth;
    return dry ? 1 : 0;
}

void PegPresentationManager::RunModal(PegWindow* window)
{
    const int depth = ++mLoopDepth;
    // Unlike Execute, this does not reset mExiting, so an exit already under way is not cancelled
    // by opening a modal window.
    while (!mExiting && !window->ExecuteDone()) {
        if (!LoopStep(depth)) break;
    }
    --mLoopDepth;
}

void PegPresentationManager::DispatchMessage(const PegMessage& mesg)
{
    if (mesg.pTarget) {
        mesg.pTarget->Message(mesg);
        return;
    }
    if (isPenMessage(mesg.wType) || isGesture(mesg.wType)) {
        RoutePointer(mesg);
        return;
    }
    if (isKey(mesg.wType)) {
        PegThing* target = mFocus ? mFocus : First();
        (target ? target : this)->Message(mesg);
        return;
    }
    Message(mesg);
}

void PegPresentationManager::RoutePointer(const PegMessage& mesg)
{
    PegThing* under = FindLowestThingContaining(this, mesg.Point);
    if (!under) under = this;
    if (under != mPointerOver) {
        PegThing* old = mPointerOver;
        // Set before the exit message is sent, so that a handler destroying the new thing can
        // clear it through ForgetThing; the check before the enter message depends on that.
        mPointerOver = under;
        if (old) {
            PegMessage exit(PM_POINTER_EXIT, old);
            exit.Point = mesg.Point;
            old->Message(exit);
        }
        // The exit may have destroyed things, the new one among them.
        if (mPointerOver == under) {
            PegMessage enter(PM_POINTER_ENTER, under);
            enter.Point = mesg.Point;
            under->Message(enter);
        }
    }
    // Looked up after the enter and exit handlers, which may have changed the capture. A holder
    // gets the message even when the pointer is over another thing.
    PegThing* target = GetPointerOwner();
    if (!target) target = mPointerOver ? mPointerOver : this;
    target->Message(mesg);
}

PegThing* PegPresentationManager::FindLowestThingContaining(PegThing* start, PegPoint point, bool takersOnly)
{
    if (!start || !start->mClip.Contains(point)) return nullptr;
    // Children are tried from the topmost down. When a label that lets the pointer through covers
    // a button, the label's branch answers null and the search goes on to the button. A hidden
    // child rules out its whole subtree.
    for (PegThing* child = start->First(); child; child = child->Next()) {
        if (!child->StatusIs(PSF_VISIBLE)) continue;
        if (PegThing* found = FindLowestThingContaining(child, point, takersOnly)) return found;
    }
    return !takersOnly || start->TakesPointer() ? start : nullptr;
}

void PegPresentationManager::CapturePointer(PegThing* thing)
{
    if (!thing) return;
    // Captures stack, and a thing may be on the stack more than once.
    mCapture.push_back(thing);
    thing->AddStatus(PSF_OWNS_POINTER);
}

void PegPresentationManager::ReleasePointer(PegThing* thing)
{
    auto it = std::find(mCapture.rbegin(), mCapture.rend(), thing);
    if (it == mCapture.rend()) return;
    // Removes the newest entry of the thing; base() of a reverse iterator points one past its
    // element, hence the next. Releasing A from A, B, A leaves A, B: B owns the pointer and A
    // keeps its flag for the entry left.
    mCapture.erase(std::next(it).base());
    if (std::find(mCapture.begin(), mCapture.end(), thing) == mCapture.end()) thing->RemoveStatus(PSF_OWNS_POINTER);
}

void PegPresentationManager::ForgetThing(PegThing* thing)
{
    std::erase(mCapture, thing);
    thing->RemoveStatus(PSF_OWNS_POINTER);
    if (mPointerOver == thing) mPointerOver = nullptr;
    if (mFocus == thing) mFocus = nullptr;
}

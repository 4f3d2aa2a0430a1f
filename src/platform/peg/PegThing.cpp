/*
 * Builds and changes the tree of things, keeps the rectangles that depend on it, and hands
 * drawing, timers and pointer capture to the installed screen, queue and manager. Linking,
 * removing, resizing and restyling go through UpdateClip, which works from parent to child, so a
 * parent's rectangles must be right before its children's are computed. Show and hide messages
 * travel down the tree, while signals go up one level. Destroy only detaches a thing and puts it
 * on a program-wide list; DeleteDestroyed frees it later, so code still running inside it keeps a
 * valid object.
 */
#include "platform/peg/PegThing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegScreen.h"

namespace {

// Destroyed things and the depth of the presentation loop that was running when they were
// destroyed (0: none); a loop deletes those of its depth and deeper after each message.
struct Destroyed {
    PegThing* thing;
    int depth;
};

std::vector<Destroyed>& destroyedThings()
{
    static auto* things = new std::vector<Destroyed>;
    return *things;
}

}  // namespace

PegThing::PegThing(const PegRect& rect, std::uint16_t id, std::uint16_t style) : mReal(rect), mId(id), mStyle(style)
{
    // During construction this reaches PegThing's own InitClient even for a derived class, so a
    // class with a frame has to compute its client rectangle again in its own constructor.
    InitClient();
    mClip = mReal;
}

PegThing::PegThing(std::uint16_t id, std::uint16_t style) : PegThing(PegRect(), id, style) {}

PegThing::~PegThing()
{
    // Each child is unlinked before it is deleted; with mpParent null its destructor skips Remove
    // and leaves the list being taken apart alone.
    while (PegThing* child = mpFirst) {
        mpFirst = child->mpNext;
        child->mpParent = nullptr;
        child->mpNext = nullptr;
        delete child;
    }
    if (mpParent) mpParent->Remove(this, false);
    if (sMessageQueue) {
        sMessageQueue->KillTimer(this, 0);
        sMessageQueue->Purge(this);
    }
    // The manager may itself be the thing being deleted; its derived part is already gone, so it
    // must not be called.
    if (sPresentation && sPresentation != this) sPresentation->ForgetThing(this);
    auto& destroyed = destroyedThings();
    // A thing deleted directly may still be waiting in the list after Destroy; leaving its entry
    // would delete it a second time.
    std::erase_if(destroyed, [this](const Destroyed& d) { return d.thing == this; });
}

int PegThing::Message(const PegMessage& mesg)
{
    switch (mesg.wType) {
    case PM_SIZE:
        Resize(mesg.Rect);
        break;
    case PM_SHOW:
    case PM_HIDE:
        if (mesg.wType == PM_SHOW) {
            AddStatus(PSF_VISIBLE);
        } else {
            RemoveStatus(PSF_VISIBLE);
        }
        for (PegThing* child = mpFirst; child;) {
            PegThing* next = child->mpNext;  // a child may leave the tree on the message
            child->Message(mesg);
            child = next;
        }
        break;
    case PM_DRAW:
        Invalidate();
        Draw();
        break;
    default:
        break;
    }
    return 0;
}

void PegThing::Draw()
{
    BeginDraw();
    DrawChildren();
    EndDraw();
}

void PegThing::BeginDraw()
{
    if (sScreen) sScreen->BeginDraw(this);
}

void PegThing::EndDraw()
{
    if (sScreen) sScreen->EndDraw();
}

void PegThing::DrawChildren()
{
    if (!sScreen || !mpFirst) return;
    // Siblings are linked forward only, so the pointers are collected and walked backwards, which
    // paints the first child last and so on top.
    std::vector<PegThing*> children;
    for (PegThing* child = mpFirst; child; child = child->mpNext) children.push_back(child);
    const PegRect& invalid = sScreen->GetInvalidRect();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        PegThing* child = *it;
        if (child->StatusIs(PSF_VISIBLE) && child->mClip.Overlap(invalid)) child->Draw();
    }
}

void PegThing::Invalidate()
{
    if (sScreen) sScreen->Invalidate(mClip);
}

void PegThing::Invalidate(const PegRect& rect)
{
    if (sScreen) sScreen->Invalidate(rect & mClip);
}

// The child leaves its old parent without a redraw, then gets its links and clip, and only then
// the show message, so a handler already sees it in place. Under a hidden parent no message is
// sent; the parent's own show message passes down later.
void PegThing::Link(PegThing* what, bool first, bool draw)
{
    if (!what || what == this) return;
    if (what->mpParent) what->mpParent->Remove(what, false);
    if (first || !mpFirst) {
        what->mpNext = mpFirst;
        mpFirst = what;
    } else {
        PegThing* last = mpFirst;
        while (last->mpNext) last = last->mpNext;
        last->mpNext = what;
        what->mpNext = nullptr;
    }
    what->mpParent = this;
    what->UpdateClip();
    if (StatusIs(PSF_VISIBLE)) {
        PegMessage show(PM_SHOW, what);
        what->Message(show);
    }
    // The message may have taken it out again.
    if (draw && what->mpParent == this && what->StatusIs(PSF_VISIBLE) && sPresentation) {
        sPresentation->Redraw(what->mClip);
    }
}

void PegThing::Add(PegThing* what, bool draw)
{
    Link(what, true, draw);
}

void PegThing::AddToEnd(PegThing* what, bool draw)
{
    Link(what, false, draw);
}

PegThing* PegThing::Remove(PegThing* what, bool draw)
{
    if (what == this) return mpParent ? mpParent->Remove(this, draw) : nullptr;
    if (!what || what->mpParent != this) return nullptr;
    // Taken before unlinking, because UpdateClip without a parent widens mClip to the whole of
    // mReal, which may be more than was visible.
    const PegRect area = what->mClip;
    const bool wasVisible = what->StatusIs(PSF_VISIBLE);
    if (mpFirst == what) {
        mpFirst = what->mpNext;
    } else {
        PegThing* before = mpFirst;
        while (before->mpNext != what) before = before->mpNext;
        before->mpNext = what->mpNext;
    }
    what->mpNext = nullptr;
    what->mpParent = nullptr;
    what->UpdateClip();
    if (wasVisible) {
        PegMessage hide(PM_HIDE, what);
        what->Message(hide);
    }
    if (draw && wasVisible && sPresentation) sPresentation->Redraw(area);
    return what;
}

// Moves only the real and client rectangles; the clips stay stale until the UpdateClip at the end
// of Resize covers the whole subtree.
void PegThing::ShiftTree(int dx, int dy)
{
    mReal.Shift(dx, dy);
    mClient.Shift(dx, dy);
    for (PegThing* child = mpFirst; child; child = child->mpNext) child->ShiftTree(dx, dy);
}

// Children follow the top-left corner only: going from (10, 10, 59, 59) to (30, 15, 99, 99) shifts
// them by 20 and 5 and leaves their sizes alone. Nothing is redrawn here.
void PegThing::Resize(const PegRect& rect)
{
    const int dx = rect.wLeft - mReal.wLeft;
    const int dy = rect.wTop - mReal.wTop;
    if (dx != 0 || dy != 0) {
        for (PegThing* child = mpFirst; child; child = child->mpNext) child->ShiftTree(dx, dy);
    }
    mReal = rect;
    InitClient();
    UpdateClip();
}

void PegThing::Center(PegThing* what)
{
    if (!what) return;
    const int width = what->mReal.Width();
    const int height = what->mReal.Height();
    const int left = mClient.wLeft + (mClient.Width() - width) / 2;
    const int top = mClient.wTop + (mClient.Height() - height) / 2;
    what->Resize(PegRect::Sized(left, top, width, height));
}

// The whole subtree is visited because the children stay linked under the detached thing and could
// otherwise still get timer messages until they are deleted.
void PegThing::Forget()
{
    for (PegThing* child = mpFirst; child; child = child->mpNext) child->Forget();
    if (sMessageQueue) {
        sMessageQueue->KillTimer(this, 0);
        sMessageQueue->Purge(this);
    }
    if (sPresentation && sPresentation != this) sPresentation->ForgetThing(this);
}

void PegThing::Destroy(PegThing* what)
{
    if (!what) return;
    if (what->mpParent) what->Remove(what, true);
    what->Forget();
    auto& destroyed = destroyedThings();
    for (const Destroyed& d : destroyed) {
        if (d.thing == what) return;
    }
    destroyed.push_back({what, sPresentation ? sPresentation->LoopDepth() : 0});
}

// Entries from an outer loop stay, because the handler there has not returned yet: with loopDepth
// 2, depths 2, 3 and 0 are deleted while depth 1 waits.
void PegThing::DeleteDestroyed(int loopDepth)
{
    auto& destroyed = destroyedThings();
    // The search starts afresh each round, since a destructor may add or erase entries and so
    // invalidate iterators.
    for (;;) {
        auto it = std::find_if(destroyed.begin(), destroyed.end(), [loopDepth](const Destroyed& d) {
            return loopDepth == 0 || d.depth == 0 || d.depth >= loopDepth;
        });
        if (it == destroyed.end()) return;
        PegThing* thing = it->thing;
        destroyed.erase(it);
        delete thing;  // its destructor may destroy more
    }
}

void PegThing::SetTimer(std::uint16_t id, std::int32_t count, std::int32_t reset)
{
    if (sMessageQueue) sMessageQueue->SetTimer(this, id, count, reset);
}

void PegThing::KillTimer(std::uint16_t id)
{
    if (sMessageQueue) sMessageQueue->KillTimer(this, id);
}

void PegThing::CapturePointer()
{
    if (sPresentation) sPresentation->CapturePointer(this);
}

void PegThing::ReleasePointer()
{
    if (sPresentation) sPresentation->ReleasePointer(this);
}

// With a mask of 0x0004 only signal 2 passes. The parent is called directly, not through the
// queue, so it has handled the signal when this returns.
void PegThing::CheckSendSignal(std::uint8_t signal)
{
    if (mId == 0 || signal > 15 || (mSignals & (1u << signal)) == 0) return;
    if (!mpParent || !mpParent->StatusIs(PSF_VISIBLE)) return;
    PegMessage mesg(PegSignal(mId, signal), mpParent);
    mesg.pSource = this;
    mesg.lData = mId;
    mpParent->Message(mesg);
}

void PegThing::Line(int x0, int y0, int x1, int y1, COLORVAL color, int width)
{
    if (sScreen) sScreen->Line(this, x0, y0, x1, y1, color, width);
}

void PegThing::Rectangle(const PegRect& rect, const PegColor& color, int width)
{
    if (sScreen) sScreen->Rectangle(this, rect, color, width);
}

void PegThing::Ellipse(const PegRect& rect, const PegColor& color, int width)
{
    if (sScreen) sScreen->Ellipse(this, rect, color, width);
}

void PegThing::Bitmap(PegPoint where, const PegBitmap* bitmap, std::uint8_t flag)
{
    if (sScreen) sScreen->Bitmap(this, where, bitmap, flag);
}

void PegThing::DrawText(PegPoint where, const char* text, const PegColor& color, const PegFont* font, int count)
{
    if (sScreen) sScreen->DrawText(this, where, text, color, font, count);
}

std::int32_t PegThing::TextWidth(const char* text, const PegFont* font, int count)
{
    return PegScreen::TextWidth(text, font, count);
}

std::int32_t PegThing::TextHeight(const char* text, const PegFont* font)
{
    return PegScreen::TextHeight(text, font);
}

bool PegThing::Contains(const PegThing* thing) const
{
    for (; thing; thing = thing->mpParent) {
        if (thing == this) return true;
    }
    return false;
}

void PegThing::Style(std::uint16_t style)
{
    mStyle = style;
    InitClient();
    UpdateClip();
}

void PegThing::InitClient()
{
    mClient = mReal;
}

// With a parent's client and clip spanning 0 to 99, a child at 80 to 119 is clipped to 80 to 99. A
// child wholly outside gets an empty clip, which Overlap rejects, so DrawChildren skips it.
void PegThing::UpdateClip()
{
    mClip = mReal;
    if (mpParent) mClip &= mpParent->mClip & mpParent->mClient;
    for (PegThing* child = mpFirst; child; child = child->mpNext) child->UpdateClip();
}

// The root of the tree and the kit's presentation loop. Execute pops messages from the installed
// queue until an exit message (21) and hands each to its thing:
// - a message with a target goes to the target;
// - pen messages (9, 10, 11) and gestures (42 to 51) go to the holder of the pointer capture,
//   else to the deepest visible thing under the point that takes the pointer (one that lets
//   it through leaves it to its later siblings and its parent); when the thing under the
//   pointer changes, the old one gets pointer-exit (20) and the new one pointer-enter (19)
//   first;
// - key messages (32 to 36) go to the thing with the input focus, else to the topmost child;
// - everything else goes to the presentation manager.
// Modal windows run a nested loop of the same kind (RunModal) that ends when the window is
// closed; an exit message, or an exit handed straight to Message, ends every loop.
#pragma once

#include <vector>

#include "platform/peg/PegThing.h"

class PegWindow;

class PegPresentationManager : public PegThing {
public:
    explicit PegPresentationManager(const PegRect& rect);
    // Unlinks its children without deleting them (they belong to the application) and
    // deletes the things destroyed but not yet deleted.
    ~PegPresentationManager() override;

    // Exit (21) ends the loops; draw (14) redraws everything.
    int Message(const PegMessage& mesg) override;
    // Fills the invalidated area with the background colour, then draws the children.
    void Draw() override;

    // The presentation loop; answers 0 when it ends on an exit, 1 when the queue ran dry.
    int Execute();
    // The loop of a modal window, until the window reports it is done, an exit arrives or
    // the queue runs dry.
    void RunModal(PegWindow* window);
    // Hands one message to its thing (as the loops do).
    void DispatchMessage(const PegMessage& mesg);
    int LoopDepth() const { return mLoopDepth; }
    bool IsExiting() const { return mExiting; }

    // The deepest visible thing under the point that takes the pointer, starting at the thing
    // (null when the point is not in it or nothing there takes it); with takersOnly false, the
    // deepest visible thing there whether it takes the pointer or not.
    PegThing* FindLowestThingContaining(PegThing* start, PegPoint point, bool takersOnly = true);
    void CapturePointer(PegThing* thing);
    void ReleasePointer(PegThing* thing);
    PegThing* GetPointerOwner() const { return mCapture.empty() ? nullptr : mCapture.back(); }
    PegThing* GetPointerOver() const { return mPointerOver; }
    void SetInputFocus(PegThing* thing) { mFocus = thing; }
    PegThing* GetInputFocus() const { return mFocus; }
    void SetColor(COLORVAL color) { mColor = color; }
    COLORVAL GetColor() const { return mColor; }

    // Invalidates the area and draws the tree there.
    void Redraw(const PegRect& area);
    // A thing is being deleted or destroyed: it no longer holds the capture, the focus or the
    // pointer.
    void ForgetThing(PegThing* thing);

private:
    bool LoopStep(int depth);
    void RoutePointer(const PegMessage& mesg);

    std::vector<PegThing*> mCapture;
    PegThing* mPointerOver = nullptr;
    PegThing* mFocus = nullptr;
    COLORVAL mColor = WHITE;
    int mLoopDepth = 0;
    bool mExiting = false;
};

// The base of everything on the screen: a thing has a real rectangle (where it lies, in screen
// coordinates), a client rectangle (the part inside its frame) and a clip rectangle (the part
// that can be seen: the real rectangle cut to the parent's client and clip rectangles); a type
// byte, an id, a style word, a status word and a signal mask; and its place in the tree.
//
// The tree: Add puts a child first, and the first child is the topmost. Drawing runs from the
// last child to the first, hit tests from the first to the last. Adding to a shown tree sends
// the child a show message (8), removing one a hide message (7); both pass down the subtree
// and keep the PSF_VISIBLE status. Moving a thing (Resize) moves its children with it.
//
// Destroy removes a thing, stops its timers and those of its children, drops the messages
// queued for them and deletes the thing later, once the message being handled is done. A
// thing deleted directly is forgotten by the kit the same way. Deleting a thing deletes its
// children.
//
// Timers count ticks of the message queue (the host ticks it every 50 ms); each expiry sends
// a timer message (31, data: the timer id) to the thing, which need not be in the tree.
//
// The kit's installed screen, message queue and presentation manager are reached through the
// static accessors; each is null while none is installed (before the host window opens and
// after it has closed), and every operation here then does nothing.
#pragma once

#include <cstdint>

#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegFont.h"
#include "platform/peg/PegMessage.h"
#include "platform/peg/PegTypes.h"

class PegMessageQueue;
class PegPresentationManager;
class PegScreen;

class PegThing {
public:
    explicit PegThing(const PegRect& rect, std::uint16_t id = 0, std::uint16_t style = FF_NONE);
    explicit PegThing(std::uint16_t id = 0, std::uint16_t style = FF_NONE);
    virtual ~PegThing();
    PegThing(const PegThing&) = delete;
    PegThing& operator=(const PegThing&) = delete;

    // The default handling: size (4) takes the message's rectangle, show (8) and hide (7) set
    // and clear the visible status and pass down to the children, draw (14) redraws the thing;
    // everything else is ignored. Answers 0.
    virtual int Message(const PegMessage& mesg);
    // Draws the children (a thing of its own draws nothing else).
    virtual void Draw();
    // Whether pen messages and gestures that land on the thing stop at it. A thing that lets
    // them through hands them to what lies beneath it at that point; every thing of the kit
    // takes them.
    virtual bool TakesPointer() { return true; }
    virtual void Add(PegThing* what, bool draw = true);
    // As Add, but the child goes last (below its siblings).
    virtual void AddToEnd(PegThing* what, bool draw = true);
    // Takes the child out of the tree (the thing itself out of its parent when what is this);
    // with draw, what lay under it is drawn again. Answers the removed thing or null.
    virtual PegThing* Remove(PegThing* what, bool draw = true);
    // Moves the thing (and its children along) to the rectangle.
    virtual void Resize(const PegRect& rect);
    // Moves the thing into the middle of this one's client rectangle.
    void Center(PegThing* what);
    void Destroy(PegThing* what);

    void BeginDraw();
    void EndDraw();
    virtual void DrawChildren();
    // Adds the clip rectangle (or the part of rect in it) to the screen's invalidated area.
    void Invalidate();
    void Invalidate(const PegRect& rect);

    // count: ticks to the first expiry; reset: ticks between later ones, 0 for once.
    void SetTimer(std::uint16_t id, std::int32_t count, std::int32_t reset);
    // id 0 stops every timer of the thing.
    void KillTimer(std::uint16_t id);

    // Pen messages go to the thing until it releases the capture as often as it took it.
    void CapturePointer();
    void ReleasePointer();

    // Sends signal n to the parent (message type id * 16 + n + 128, source this) when the id
    // is not 0, bit n of the signal mask is set and the parent is visible.
    void CheckSendSignal(std::uint8_t signal);
    void SetSignals(std::uint16_t mask) { mSignals = mask; }
    std::uint16_t GetSignals() const { return mSignals; }

    // Drawing on the installed screen, clipped to this thing.
    void Line(int x0, int y0, int x1, int y1, COLORVAL color, int width = 1);
    void Rectangle(const PegRect& rect, const PegColor& color, int width = 1);
    void Ellipse(const PegRect& rect, const PegColor& color, int width = 1);
    void Bitmap(PegPoint where, const PegBitmap* bitmap, std::uint8_t flag = 0);
    void DrawText(PegPoint where, const char* text, const PegColor& color, const PegFont* font, int count = -1);
    static std::int32_t TextWidth(const char* text, const PegFont* font, int count = -1);
    static std::int32_t TextHeight(const char* text, const PegFont* font);

    PegThing* Parent() const { return mpParent; }
    PegThing* First() const { return mpFirst; }
    PegThing* Next() const { return mpNext; }
    // Whether the thing lies in the subtree under this one (this included).
    bool Contains(const PegThing* thing) const;

    std::uint8_t Type() const { return mType; }
    void Type(std::uint8_t type) { mType = type; }
    std::uint16_t Id() const { return mId; }
    void Id(std::uint16_t id) { mId = id; }
    std::uint16_t Style() const { return mStyle; }
    // Recomputes the client rectangle (a window's frame follows its style).
    void Style(std::uint16_t style);
    std::uint16_t GetStatus() const { return mStatus; }
    bool StatusIs(std::uint16_t mask) const { return (mStatus & mask) != 0; }
    void AddStatus(std::uint16_t mask) { mStatus |= mask; }
    void RemoveStatus(std::uint16_t mask) { mStatus &= ~mask; }

    static PegScreen* Screen() { return sScreen; }
    static PegPresentationManager* Presentation() { return sPresentation; }
    static PegMessageQueue* MessageQueue() { return sMessageQueue; }
    static void SetScreenPtr(PegScreen* screen) { sScreen = screen; }
    static void SetPresentationManagerPtr(PegPresentationManager* presentation) { sPresentation = presentation; }
    static void SetMessageQueuePtr(PegMessageQueue* queue) { sMessageQueue = queue; }

    // Deletes the destroyed things that wait for it (all of them with depth 0; see Destroy).
    static void DeleteDestroyed(int loopDepth = 0);

    PegRect mReal;
    PegRect mClient;
    PegRect mClip;

protected:
    // The client rectangle from the real one (windows take their frame off).
    virtual void InitClient();
    // The clip rectangles of this thing and its subtree.
    void UpdateClip();

private:
    void Link(PegThing* what, bool first, bool draw);
    void ShiftTree(int dx, int dy);
    // The kit forgets the subtree: timers, queued messages, capture and pointer.
    void Forget();

    PegThing* mpParent = nullptr;
    PegThing* mpFirst = nullptr;
    PegThing* mpNext = nullptr;
    std::uint16_t mId;
    std::uint16_t mStyle;
    std::uint16_t mStatus = 0;
    std::uint16_t mSignals = 0;
    std::uint8_t mType = 0;

    static inline PegScreen* sScreen = nullptr;
    static inline PegPresentationManager* sPresentation = nullptr;
    static inline PegMessageQueue* sMessageQueue = nullptr;
};

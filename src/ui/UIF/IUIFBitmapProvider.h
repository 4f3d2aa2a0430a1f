// A picture source: hands out a kit bitmap record and draws it into an area of a thing at a
// placement. draw places the picture (updating the remaining area) and draws it: mode 3 tiles
// it from the area's top-left corner over the thing's clip rectangle, mode 0 draws it plainly,
// 1 with a soft shadow and 2 greyed (the disabled look); without a picture it calls drawEmpty.
// The animation slots are answered by animated providers (the GIF provider); the argument of
// startAnimation and toggleAnimation is the watcher that asks.
//
// While draw runs, the picture it draws is pinned: the bitmap pool's out-of-memory hook never
// frees a pinned picture. Whoever keeps showing a picture beyond one draw (a slide transition's
// fixed picture) pins it with a CPin of its own.
#pragma once

#include <cstdint>

#include "platform/peg/PegBitmap.h"
#include "ui/UIF/CUIFAlignment.h"
#include "ui/UIF/IUIFReferenceCounted.h"

class PegThing;

namespace UIF {

class IUIFBitmapCB;

class IUIFBitmapProvider : public IUIFReferenceCounted {
public:
    virtual bool isAnimated() { return false; }
    virtual void draw(PegThing* thing, const CUIFAlignment& placement, std::int32_t drawMode, const PegRect& area,
                      PegRect* remaining);
    virtual void drawEmpty(PegThing* thing);
    virtual void freeResources() {}
    virtual PegBitmap* getBitmap() = 0;
    virtual void startAnimation(IUIFBitmapCB* watcher);
    virtual void toggleAnimation(IUIFBitmapCB* watcher);
    virtual bool onPointer(IUIFBitmapCB* watcher, bool pressed, std::int32_t dx);

    class CPin {
    public:
        explicit CPin(const PegBitmap* bitmap);
        ~CPin();
        CPin(const CPin&) = delete;
        CPin& operator=(const CPin&) = delete;

    private:
        const PegBitmap* m_bitmap;
    };

    // Whether a pin holds the picture now.
    static bool isPinned(const PegBitmap* bitmap);

protected:
    // Draws the bitmap placed in the area with the mode's rule (the body of draw).
    static void drawBitmap(PegThing* thing, const PegBitmap* bitmap, const CUIFAlignment& placement, std::int32_t drawMode,
                           const PegRect& area, PegRect* remaining);
};

}  // namespace UIF

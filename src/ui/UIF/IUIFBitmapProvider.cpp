/*
 * Draws a provider's picture at its aligned place or as tiles, and falls back to drawEmpty when
 * there is no bitmap. While a picture is being drawn, a scoped pin keeps it in a shared list that
 * isPinned searches. The animation and pointer hooks do nothing by default, so still pictures need
 * not override them.
 */
#include "ui/UIF/IUIFBitmapProvider.h"

#include <algorithm>
#include <vector>

#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"

namespace UIF {

namespace {

// The pinned pictures (pins nest: a picture's drawing may draw another).
std::vector<const PegBitmap*>& pinned()
{
    static std::vector<const PegBitmap*> list;
    return list;
}

std::uint8_t drawFlag(std::int32_t drawMode)
{
    switch (drawMode) {
    case 1: return BMD_SHADOW;
    case 2: return BMD_GREYED;
    default: return BMD_PLAIN;
    }
}

}  // namespace

IUIFBitmapProvider::CPin::CPin(const PegBitmap* bitmap) : m_bitmap(bitmap)
{
    pinned().push_back(bitmap);
}

IUIFBitmapProvider::CPin::~CPin()
{
    auto& list = pinned();
    // Removes one entry only. If nested drawing pins the same bitmap twice, the end of the inner
    // pin leaves it pinned for the outer one.
    list.erase(std::find(list.begin(), list.end(), m_bitmap));
}

bool IUIFBitmapProvider::isPinned(const PegBitmap* bitmap)
{
    const auto& list = pinned();
    return bitmap && std::find(list.begin(), list.end(), bitmap) != list.end();
}

void IUIFBitmapProvider::draw(PegThing* thing, const CUIFAlignment& placement, std::int32_t drawMode, const PegRect& area,
                              PegRect* remaining)
{
    PegBitmap* bitmap = getBitmap();
    if (!bitmap) {
        drawEmpty(thing);
        return;
    }
    drawBitmap(thing, bitmap, placement, drawMode, area, remaining);
}

void IUIFBitmapProvider::drawBitmap(PegThing* thing, const PegBitmap* bitmap, const CUIFAlignment& placement,
                                    std::int32_t drawMode, const PegRect& area, PegRect* remaining)
{
    const CPin pin(bitmap);
    // Placed before the check for a null thing, so a call without one still works out the
    // remaining area and draws nothing.
    const PegRect placed = placement.place(area, bitmap->wWidth, bitmap->wHeight, remaining);
    // The size check also protects the tiling loops, which would never advance with a step of 0.
    if (!thing || bitmap->wWidth == 0 || bitmap->wHeight == 0) return;
    if (drawMode == 3) {
        // Tiles start at the top left of the area but run to the far edges of the clip rectangle,
        // not of the area. With a left edge of 10, a width of 16 and a clip edge of 50, they start
        // at x = 10, 26 and 42.
        for (std::int32_t y = area.wTop; y <= thing->mClip.wBottom; y += bitmap->wHeight) {
            for (std::int32_t x = area.wLeft; x <= thing->mClip.wRight; x += bitmap->wWidth)
                thing->Bitmap(PegPoint{std::int16_t(x), std::int16_t(y)}, bitmap);
        }
        return;
    }
    thing->Bitmap(PegPoint{placed.wLeft, placed.wTop}, bitmap, drawFlag(drawMode));
}

void IUIFBitmapProvider::drawEmpty(PegThing*) {}

void IUIFBitmapProvider::startAnimation(IUIFBitmapCB*) {}

void IUIFBitmapProvider::toggleAnimation(IUIFBitmapCB*) {}

bool IUIFBitmapProvider::onPointer(IUIFBitmapCB*, bool, std::int32_t)
{
    return false;
}

}  // namespace UIF

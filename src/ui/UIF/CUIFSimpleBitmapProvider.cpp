/*
 * Wraps a borrowed bitmap, which may be null, and may rewrite its transparent colour in place, so
 * that other users of the bitmap see the change too.
 */
#include "ui/UIF/CUIFSimpleBitmapProvider.h"

#include "platform/peg/PegTypes.h"

namespace UIF {

CUIFSimpleBitmapProvider::CUIFSimpleBitmapProvider(PegBitmap* bitmap) : m_bitmap(bitmap)
{
    if (!bitmap || bitmap->uBitsPix != 16) return;
    if (bitmap->dTransColor == 255) bitmap->dTransColor = WHITE;
    else if (bitmap->dTransColor == 224) bitmap->dTransColor = RED;
}

}  // namespace UIF

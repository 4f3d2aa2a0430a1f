// A provider over a kit bitmap that someone else keeps alive (the built-in pictures). A 16-bit
// picture whose transparent colour holds the palette index of white (255) or red (224) gets
// the colour itself instead.
#pragma once

#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {

class CUIFSimpleBitmapProvider : public IUIFBitmapProvider {
public:
    explicit CUIFSimpleBitmapProvider(PegBitmap* bitmap);
    PegBitmap* getBitmap() override { return m_bitmap; }

private:
    PegBitmap* m_bitmap;
};

}  // namespace UIF

/*
 * Wraps the built-in pictures in bitmap providers for the looks of the screen. An EPicture is
 * passed on as raw stream data, while a kit picture is a pixel array behind a static PegBitmap.
 * Each call returns a new provider, and white is the transparent colour for both kinds.
 */
#include "platform/peg/PegBitmap.h"
#include "ui/UICSimZorva/SimulatorPictures.h"
#include "ui/UIF/CUIFSimpleBitmapProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UICSimZorva {

namespace {

// The kit pictures live for the whole run; the providers only borrow them.
PegBitmap* kitBitmap(EKitPicture picture)
{
    static PegBitmap bitmaps[2];
    PegBitmap& bitmap = bitmaps[picture == EKitPicture::RedCross ? 0 : 1];
    // A null pStart marks a slot not yet filled, so each bitmap is set up once, on first request.
    if (bitmap.pStart == nullptr) {
        const CKitPicture pixels = kitPicture(picture);
        bitmap.uFlags = BMF_HAS_TRANS;
        bitmap.uBitsPix = 32;
        bitmap.wWidth = pixels.width;
        bitmap.wHeight = pixels.height;
        bitmap.dTransColor = 0xFFFFFF;
        // The cast only satisfies the field's type; the bitmap points at the constant picture data
        // itself, which must not be written through it.
        bitmap.pStart = const_cast<std::uint8_t*>(pixels.pixels);
    }
    return &bitmap;
}

}  // namespace

UIF::IUIFBitmapProvider* newPictureProvider(EPicture picture)
{
    const CPictureRecord record = pictureRecord(picture);
    auto* provider = new UIF::CUIFStreamedBitmapProvider;
    provider->setRawData(record.data, record.length);
    provider->setTransparentColor(255, 255, 255);
    return provider;
}

UIF::IUIFBitmapProvider* newKitPictureProvider(EKitPicture picture)
{
    return new UIF::CUIFSimpleBitmapProvider(kitBitmap(picture));
}

}  // namespace UICSimZorva

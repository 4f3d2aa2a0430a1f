/*
 * Drives giflib record by record over the stream that the base class buffers. The first ReadImage
 * opens the decoder, whose reads come back through Input; extensions fill mPending, and the next
 * image takes that over as its own PegGifInfo. Images and infos are added in step, so one index
 * serves both. After the end or a failure, further calls give 0 and report nothing more.
 */
#include "platform/peg/PegGifConvert.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

std::string gifError(int code)
{
    // giflib has no text for codes it does not know and gives null for them.
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text ? text : "cannot be read");
}

}  // namespace

PegGifConvert::PegGifConvert(std::uint16_t id) : PegImageConvert(id) {}

PegGifConvert::~PegGifConvert()
{
    if (mGif) {
        int error = 0;
        DGifCloseFile(mGif, &error);
    }
}

int PegGifConvert::Input(GifFileType* gif, std::uint8_t* data, int length)
{
    auto* self = static_cast<PegGifConvert*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t n = self->ReadBytes(data, static_cast<std::size_t>(length));
    // Keeps the first six bytes of the stream, the signature with the version, which Open compares
    // once giflib has read past them.
    for (std::size_t i = 0; i < n && self->mVersionBytes < sizeof(self->mVersion); ++i) self->mVersion[self->mVersionBytes++] = data[i];
    return static_cast<int>(n);
}

bool PegGifConvert::Open()
{
    // Set before the attempt, so that a failed open is not tried again.
    mOpened = true;
    int error = 0;
    // giflib reads the header within this call, so Input already runs here and mVersion is filled
    // when it is compared below. The this pointer comes back to Input as UserData.
    mGif = DGifOpen(this, Input, &error);
    if (!mGif) {
        mFailed = true;
        Fail(gifError(error));
        return false;
    }
    if (!SizeAllowed(mGif->SWidth, mGif->SHeight)) {
        mFailed = true;
        Fail("GIF: the picture is too large");
        return false;
    }
    mScreenWidth = static_cast<std::uint16_t>(mGif->SWidth);
    mScreenHeight = static_cast<std::uint16_t>(mGif->SHeight);
    mGif89 = std::memcmp(mVersion, "GIF89a", 6) == 0;
    if (const ColorMapObject* map = mGif->SColorMap) {
        mHasGlobalPalette = true;
        const int colours = std::min(map->ColorCount, 256);
        for (int i = 0; i < colours; ++i) {
            mGlobalPalette[i * 3] = map->Colors[i].Red;
            mGlobalPalette[i * 3 + 1] = map->Colors[i].Green;
            mGlobalPalette[i * 3 + 2] = map->Colors[i].Blue;
        }
    }
    return true;
}

void PegGifConvert::ReadExtension(int code, std::uint8_t* block)
{
    // The block starts with its length, and the control data of 4 bytes follows from block + 1.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            mGif89 = true;
            mPending.delay = static_cast<std::uint16_t>(std::max(control.DelayTime, 0));
            mPending.hasTransparency = control.TransparentColor != NO_TRANSPARENT_COLOR;
            // Without a transparent colour giflib gives a negative index, stored here as 0; only
            // hasTransparency tells that apart from a real index 0.
            mPending.transparentIndex = static_cast<std::uint8_t>(std::max(control.TransparentColor, 0));
        }
    }
}

std::int32_t PegGifConvert::DecodeImage()
{
    if (DGifGetImageDesc(mGif) != GIF_OK) return Fail(gifError(mGif->Error));
    const GifImageDesc& desc = mGif->Image;
    if (!SizeAllowed(desc.Width, desc.Height)) return Fail("GIF: an image is too large");
    if (mImages.size() >= kMaxImages) return Fail("GIF: too many images");
    Image image;
    // Always 256 entries, so that any 8-bit pixel value has a colour even when the file's table is
    // shorter.
    image.palette.assign(256, BLACK);
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : mGif->SColorMap;
    if (map) {
        const int colours = std::min(map->ColorCount, 256);
        for (int i = 0; i < colours; ++i) image.palette[i] = PegRGB(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    }
    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(static_cast<std::uint16_t>(desc.Width), static_cast<std::uint16_t>(desc.Height), 8);
    bitmap->uFlags = BMF_PALETTE;
    const int width = desc.Width;
    const auto readRow = [&](int row) { return DGifGetLine(mGif, bitmap->pStart + std::size_t(row) * width, width) == GIF_OK; };
    bool good = true;
    if (desc.Interlace) {
        // Interlaced rows arrive in four passes and are written straight to their final place.
        // With a height of 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        static constexpr int start[4] = {0, 4, 2, 1};
        static constexpr int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4 && good; ++pass) {
            for (int row = start[pass]; row < desc.Height && good; row += step[pass]) good = readRow(row);
        }
    } else {
        for (int row = 0; row < desc.Height && good; ++row) good = readRow(row);
    }
    if (!good) {
        // The bitmap does not belong to an image yet, so the base class destructor would not free
        // it.
        PegBitmapPool::DestroyBitmap(bitmap);
        return Fail(gifError(mGif->Error));
    }
    PegGifInfo info = mPending;
    info.xOffset = static_cast<std::int16_t>(desc.Left);
    info.yOffset = static_cast<std::int16_t>(desc.Top);
    info.hasLocalPalette = desc.ColorMap != nullptr;
    if (info.hasTransparency) {
        bitmap->uFlags |= BMF_HAS_TRANS;
        bitmap->dTransColor = info.transparentIndex;
    }
    // A control block applies to one image only; without this the next image would inherit its
    // delay and transparency.
    mPending = PegGifInfo();
    image.bitmap = bitmap;
    AddImage(std::move(image));
    mInfo.push_back(info);
    // Comes after both lists have grown, so the callback can ask for the picture and its info
    // under the same index.
    Notify(PIC_IMAGE_DONE);
    return 1;
}

std::int32_t PegGifConvert::ReadImage(std::int32_t count)
{
    if (mEnded || mFailed) return 0;
    if (!mOpened && !Open()) return 0;
    std::int32_t decoded = 0;
    // A count below 1 still asks for one image.
    while (decoded < std::max(count, std::int32_t(1))) {
        GifRecordType type;
        if (DGifGetRecordType(mGif, &type) != GIF_OK) {
            // A stream cut after its last image still shows what it has.
            if (!mImages.empty()) {
                mEnded = true;
                Notify(PIC_DONE);
                break;
            }
            mFailed = true;
            return Fail(gifError(mGif->Error));
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DecodeImage() == 0) {
                mFailed = true;
                return 0;
            }
            ++decoded;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(mGif, &code, &block) != GIF_OK) {
                mFailed = true;
                return Fail(gifError(mGif->Error));
            }
            ReadExtension(code, block);
            // The remaining sub-blocks must be read up to the null that ends them, or the next
            // record type would be looked for in the middle of the extension.
            while (block) {
                if (DGifGetExtensionNext(mGif, &block) != GIF_OK) {
                    mFailed = true;
                    return Fail(gifError(mGif->Error));
                }
            }
        } else {
            // The terminator is met only when a record is asked for after the last image. With one
            // image and a count of 1, the first call gives 1 and the second gives 0 and sends
            // PIC_DONE.
            mEnded = true;
            Notify(PIC_DONE);
            break;
        }
    }
    // Tells whether anything was decoded, not how many images.
    return decoded > 0 ? 1 : 0;
}

const PegGifInfo* PegGifConvert::GetGifInfo(std::int32_t index) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(mInfo.size())) return nullptr;
    return &mInfo[static_cast<std::size_t>(index)];
}

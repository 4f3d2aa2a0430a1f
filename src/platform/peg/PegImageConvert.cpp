/*
 * Shared base of the picture converters: it buffers the input, asks the callback for more when a
 * decoder runs short, and owns the decoded images. SendData appends at the back while ReadBytes
 * and ReadAll consume from mInputPos, and the callback may call SendData from inside Fill.
 * Decoders hand their results to AddImage, from where they can be looked up, released, destroyed
 * or turned into 32-bit pictures.
 */
#include "platform/peg/PegImageConvert.h"

#include <algorithm>
#include <cstring>

PegImageConvert::PegImageConvert(std::uint16_t id) : mId(id) {}

PegImageConvert::~PegImageConvert()
{
    for (Image& image : mImages) PegBitmapPool::DestroyBitmap(image.bitmap);
}

void PegImageConvert::SetMode(const COLORVAL*, std::int32_t)
{
    // The arguments are not used; the call only enables ConvertImages, which does nothing
    // otherwise.
    mTrueColor = true;
}

std::int32_t PegImageConvert::SendData(const std::uint8_t* data, std::int32_t length)
{
    if (!data || length <= 0) return 0;
    std::size_t take = static_cast<std::size_t>(length);
    // Bytes beyond the limit are cut off and the overflow is remembered, which stops Fill and
    // extends the error text. The returned count can thus be smaller than the length given.
    if (mInputTotal + take > kMaxInput) {
        mInputOverflow = true;
        take = kMaxInput - mInputTotal;
    }
    // Bytes already read are dropped before the buffer grows.
    if (mInputPos > 0 && mInputPos * 2 >= mInput.size()) {
        mInput.erase(mInput.begin(), mInput.begin() + static_cast<std::ptrdiff_t>(mInputPos));
        mInputPos = 0;
    }
    mInput.insert(mInput.end(), data, data + take);
    mInputTotal += take;
    return static_cast<std::int32_t>(take);
}

bool PegImageConvert::Fill(std::size_t wanted)
{
    // A callback that answers 1 without feeding anything counts as the end after a few tries.
    int idle = 0;
    while (mInput.size() - mInputPos < wanted && !mInputEnded && !mInputOverflow) {
        // Progress is measured by the running total, because SendData may drop consumed bytes and
        // leave the buffer smaller than before.
        const std::size_t before = mInputTotal;
        if (!mCallback || Notify(PIC_NEED_DATA) == 0) {
            mInputEnded = true;
        } else if (mInputTotal == before && ++idle >= 4) {
            mInputEnded = true;
        }
    }
    // On false, the bytes that did arrive stay available, and ReadBytes hands out that shorter
    // rest.
    return mInput.size() - mInputPos >= wanted;
}

std::size_t PegImageConvert::ReadBytes(std::uint8_t* out, std::size_t count)
{
    Fill(count);
    const std::size_t n = std::min(count, mInput.size() - mInputPos);
    if (n > 0) std::memcpy(out, mInput.data() + mInputPos, n);
    mInputPos += n;
    return n;
}

std::vector<std::uint8_t> PegImageConvert::ReadAll()
{
    while (!mInputEnded && !mInputOverflow) Fill(mInput.size() - mInputPos + 32000);
    std::vector<std::uint8_t> all(mInput.begin() + static_cast<std::ptrdiff_t>(mInputPos), mInput.end());
    mInputPos = mInput.size();
    return all;
}

std::int32_t PegImageConvert::Notify(std::uint32_t notification)
{
    // Without a callback nobody can supply data, so that request gets 0, the answer for the end of
    // the input; other notices count as accepted.
    return mCallback ? mCallback(this, notification) : (notification == PIC_NEED_DATA ? 0 : 1);
}

std::int32_t PegImageConvert::Fail(const std::string& text)
{
    // Stored before the notice, so that the callback finds the text. The result is 0 so that a
    // decoder can return it directly.
    mError = text;
    if (mInputOverflow) mError += " (the stream exceeds " + std::to_string(kMaxInput) + " bytes)";
    Notify(PIC_ERROR);
    return 0;
}

bool PegImageConvert::SizeAllowed(std::int64_t width, std::int64_t height)
{
    // Both sides are bounded before they are multiplied, which keeps the product from overflowing.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

void PegImageConvert::AddImage(Image image)
{
    mImages.push_back(std::move(image));
    // Points into the palette of the stored image, so it is set only after the move into the list.
    if (!mImages.back().palette.empty() && mImages.back().bitmap) mImages.back().bitmap->pPalette = mImages.back().palette.data();
}

PegBitmap* PegImageConvert::GetBitmapPointer(std::int32_t index) const
{
    if (index < 0 || index >= ImageCount()) return nullptr;
    return mImages[static_cast<std::size_t>(index)].bitmap;
}

PegBitmap* PegImageConvert::ReleaseBitmap(std::int32_t index)
{
    if (index < 0 || index >= ImageCount()) return nullptr;
    Image& image = mImages[static_cast<std::size_t>(index)];
    PegBitmap* bitmap = image.bitmap;
    // The caller now owns the bitmap. The empty slot stays, so other indices do not shift. An
    // 8-bit picture still points to the palette kept here and needs it for as long as it is drawn.
    image.bitmap = nullptr;
    return bitmap;
}

void PegImageConvert::DestroyImage(std::int32_t index)
{
    if (index < 0 || index >= ImageCount()) return;
    Image& image = mImages[static_cast<std::size_t>(index)];
    PegBitmapPool::DestroyBitmap(image.bitmap);
    image.bitmap = nullptr;
}

void PegImageConvert::ConvertImages()
{
    if (!mTrueColor) return;
    for (Image& image : mImages) {
        PegBitmap* source = image.bitmap;
        if (!source || source->uBitsPix != 8) continue;
        PegBitmap* result = PegBitmapPool::CreateBitmap(source->wWidth, source->wHeight, 32);
        const bool transparent = source->HasTrans();
        const std::uint8_t key = static_cast<std::uint8_t>(source->dTransColor);
        const std::size_t count = std::size_t(source->wWidth) * source->wHeight;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t index = source->pStart[i];
            result->Pixels32()[i] = transparent && index == key ? WHITE : (image.palette.empty() ? BLACK : image.palette[index]);
        }
        if (transparent) {
            // Replaces the flags as a whole, because the result no longer holds palette indices.
            result->uFlags = BMF_HAS_TRANS;
            result->dTransColor = WHITE;
        }
        // The source goes only after its last pixel is read, and the palette it points to is
        // cleared after it.
        PegBitmapPool::DestroyBitmap(source);
        image.bitmap = result;
        image.palette.clear();
    }
}

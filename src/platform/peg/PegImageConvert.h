// The base of the kit's image converters (PNG, GIF, BMP). A converter is made per picture; it
// asks its data callback for the stream (PIC_NEED_DATA: the callback feeds bytes with SendData
// and answers 1, or answers 0 at the end) and reports through it what happened: an image
// decoded (PIC_IMAGE_DONE), the end of the stream (PIC_DONE) or an error (PIC_ERROR, the text in
// GetErrorString). ReadImage decodes up to count images and answers 1 when it decoded one.
//
// Decoded images are 32-bit pictures, or 8-bit pictures with a palette of their own (GIF);
// ConvertImages turns those into 32-bit ones when the converter is in true-colour mode (the
// default). Transparent pixels of a 32-bit result are white (0xFFFFFF) with BMF_HAS_TRANS set;
// PNG pixels that are partly transparent are blended with white.
//
// Hostile streams end in an error, never in more than the limits: at most kMaxSide pixels in
// either direction, kMaxPixels per image, kMaxInput bytes of stream and kMaxImages images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/peg/PegBitmap.h"

constexpr std::uint32_t PIC_NEED_DATA = 0x0001;
constexpr std::uint32_t PIC_ERROR = 0x0002;
constexpr std::uint32_t PIC_IMAGE_DONE = 0x0004;
constexpr std::uint32_t PIC_DONE = 0x0020;

class PegImageConvert;
using PegConvertCallback = std::int32_t (*)(PegImageConvert* converter, std::uint32_t notification);

class PegImageConvert {
public:
    static constexpr std::int32_t kMaxSide = 4096;
    static constexpr std::int64_t kMaxPixels = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxInput = 64 * 1024 * 1024;
    static constexpr std::size_t kMaxImages = 10000;

    explicit PegImageConvert(std::uint16_t id = 0);
    virtual ~PegImageConvert();
    PegImageConvert(const PegImageConvert&) = delete;
    PegImageConvert& operator=(const PegImageConvert&) = delete;

    // True colour (32-bit results) with no palette or more than 256 colours; the only mode.
    void SetMode(const COLORVAL* palette, std::int32_t colours);
    void SetDataCallback(PegConvertCallback callback) { mCallback = callback; }
    // Takes bytes of the stream; answers how many it took (all of them, up to the input limit).
    std::int32_t SendData(const std::uint8_t* data, std::int32_t length);

    virtual std::int32_t ReadImage(std::int32_t count = 1) = 0;
    virtual void ConvertImages();
    std::int32_t ImageCount() const { return static_cast<std::int32_t>(mImages.size()); }
    // The image, or null when there is none at the index (or it was released or freed).
    PegBitmap* GetBitmapPointer(std::int32_t index) const;
    // The image for the caller to keep (PegBitmapPool::DestroyBitmap frees it). The palette of an
    // 8-bit image stays the converter's: convert the image first, or give it a palette.
    PegBitmap* ReleaseBitmap(std::int32_t index);
    void DestroyImage(std::int32_t index);
    const char* GetErrorString() const { return mError.c_str(); }
    bool HasError() const { return !mError.empty(); }
    std::uint16_t Id() const { return mId; }
    bool IsTrueColor() const { return mTrueColor; }

protected:
    struct Image {
        PegBitmap* bitmap = nullptr;
        std::vector<COLORVAL> palette;  // of an 8-bit image
    };

    // Up to count bytes of the stream, fewer at its end; asks the callback for more as needed.
    std::size_t ReadBytes(std::uint8_t* out, std::size_t count);
    // The rest of the stream.
    std::vector<std::uint8_t> ReadAll();
    std::int32_t Notify(std::uint32_t notification);
    // Records the error and reports it; answers 0 for ReadImage.
    std::int32_t Fail(const std::string& text);
    // Whether an image of that size is within the limits.
    static bool SizeAllowed(std::int64_t width, std::int64_t height);
    void AddImage(Image image);

    std::vector<Image> mImages;

private:
    bool Fill(std::size_t wanted);

    std::uint16_t mId;
    PegConvertCallback mCallback = nullptr;
    bool mTrueColor = true;
    std::vector<std::uint8_t> mInput;
    std::size_t mInputPos = 0;
    std::size_t mInputTotal = 0;
    bool mInputEnded = false;
    bool mInputOverflow = false;
    std::string mError;
};

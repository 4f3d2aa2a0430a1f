// A picture decoded from an image stream on first use. Streams in memory carry a three-letter
// tag: "png", "gif" or "bmp" and the file, or "peg" and the framework's raw format (flags, bits
// per pixel 8/16/24/32, 16-bit width and height, a 32-bit transparent colour, then the pixels
// row by row, little-endian). Streams from a reader carry their type beside them; a GIF from a
// reader becomes an animated delegate that then answers for the provider until it unloads.
//
// Decoded pictures are always 32 bits per pixel. PNG, GIF and BMP pictures get a transparent
// colour only when one was set here (setTransparentIndex or setTransparentColor, taking effect
// at the next decoding); raw pictures are transparent in their depth's all-ones colour.
//
// Streams come from outside (archives, thumbnails stored by the PC): a stream that is cut
// short, declares more pixels than the kit allows or cannot be decoded gives no picture and
// the decoding answers false; a converter's error is traced (Error), never shown in a window.
// Window thread only: the decoding state is process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ui/UIF/IUIFBitmapProvider.h"

class PegImageConvert;

namespace UIF {

class CUIFStreamedBitmapProvider : public IUIFBitmapProvider {
public:
    class IStreamReader {
    public:
        virtual ~IStreamReader();
        virtual std::int32_t getSize() = 0;
        // "png", "gif" or "bmp".
        virtual const char* getType() = 0;
        // Bytes read, 0 at the end or on a failure.
        virtual std::int32_t read(std::uint8_t* buffer, std::int32_t maximum) = 0;
    };

    CUIFStreamedBitmapProvider();
    ~CUIFStreamedBitmapProvider() override;

    bool isAnimated() override;
    void draw(PegThing* thing, const CUIFAlignment& placement, std::int32_t drawMode, const PegRect& area,
              PegRect* remaining) override;
    // The delegate's picture; else the decoded one, decoding the raw data when there is none.
    PegBitmap* getBitmap() override;
    void startAnimation(IUIFBitmapCB* watcher) override;
    void toggleAnimation(IUIFBitmapCB* watcher) override;
    bool onPointer(IUIFBitmapCB* watcher, bool pressed, std::int32_t dx) override;
    // Forgets the watchers of this provider, frees the picture and deletes the delegate; the
    // raw data stays.
    virtual void unload();

    // Unloads, then keeps the stream (not owned) for decoding at the first getBitmap.
    void setRawData(const std::uint8_t* data, std::int32_t length);
    // 255 and 224 are the palette indices of white and red; any other value is the colour.
    void setTransparentIndex(std::uint32_t index);
    void setTransparentColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool isTransparent() const { return m_transparent; }
    std::uint32_t getTransparentColor() const { return m_transparentColor; }

    // Frees the decoded picture only; whether there was one.
    bool freeBitmap();
    bool initFromStream(const std::uint8_t* data, std::int32_t length);
    // Takes the reader over.
    bool loadFromReader(IStreamReader* reader);

    // The encoders (CUIFStreamedBitmapEncoders.cpp). "bmp" and an uncompressed bottom-up
    // Windows BMP file: depths 1, 4 and 8 with a palette from the 3-3-2 table (2-bit pixels
    // widened to 4 bits), 16 and 24 as they are, 32 as 24 (the fourth byte dropped); null for
    // other depths. length = file size + 3.
    static std::unique_ptr<std::uint8_t[]> toBmpStream(const PegBitmap* bitmap, std::int32_t& length);
    // "peg" and the raw format; the pixels as the bitmap holds them (none for depths other than
    // 8, 16, 24 and 32). length = 13 + pixel bytes.
    static std::unique_ptr<std::uint8_t[]> toRawStream(const PegBitmap* bitmap, std::int32_t& length);
    // The fixed 3-3-2 colour table: 256 red, green, blue triples; entry i takes red from bits
    // 7-5, green from bits 4-2 and blue from bits 1-0 of i. Built once.
    static const std::uint8_t* colorTable332();

protected:
    // The picture held now (the delegate's or the decoded one), without decoding.
    PegBitmap* currentBitmap();
    // The decoded picture (not the delegate's).
    PegBitmap* decodedBitmap() const { return m_bitmap; }
    IUIFBitmapProvider* getDelegate() const { return m_delegate; }

private:
    // Runs the converter over the installed source and keeps its first image.
    bool convert(PegImageConvert* converter, std::int32_t count);
    void applyTransparency();

    PegBitmap* m_bitmap = nullptr;
    const std::uint8_t* m_data = nullptr;
    std::int32_t m_length = 0;
    std::uint32_t m_transparentColor = 0xFFFFFF;
    bool m_transparent = false;
    IUIFBitmapProvider* m_delegate = nullptr;
};

}  // namespace UIF

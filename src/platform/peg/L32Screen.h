// The kit's 32-bit screen driver: both buffers hold 0xAARRGGBB pixels, one row after another.
// The top byte of a colour given to the primitives (fills, lines, text) is its transparency:
// alpha a lets a/255 of what lies below show through, 0 is opaque. A greyed bitmap draws each
// pixel as the grey 140 + (red + green + blue) / 3 x 100 / 255.
#pragma once

#include <vector>

#include "platform/peg/PegScreen.h"

class L32Screen : public PegScreen {
public:
    // Creates both buffers and sets the default palette.
    explicit L32Screen(const PegRect& rect);
    ~L32Screen() override;

    void BeginDraw(PegThing* thing) override;
    void EndDraw() override;
    void BeginDraw(PegThing* thing, PegBitmap* target) override;
    void EndDraw(PegBitmap* target) override;
    void memoryToScreen() override;
    COLORVAL readPixel(std::int16_t x, std::int16_t y) override;
    void setPalette(int first, int count, const std::uint8_t* rgb) override;

    void Line(PegThing* thing, int x0, int y0, int x1, int y1, COLORVAL color, int width = 1) override;
    void Rectangle(PegThing* thing, const PegRect& rect, const PegColor& color, int width = 1) override;
    void Ellipse(PegThing* thing, const PegRect& rect, const PegColor& color, int width = 1) override;
    void Bitmap(PegThing* thing, PegPoint where, const PegBitmap* bitmap, std::uint8_t flag = BMD_PLAIN) override;
    void DrawText(PegThing* thing, PegPoint where, const char* text, const PegColor& color, const PegFont* font,
                  int count = -1) override;
    void Capture(PegCapture* capture, const PegRect& rect) override;

private:
    // Where primitives draw: the drawing buffer or a bitmap.
    struct Target {
        COLORVAL* pixels;
        std::int32_t pitch;
        PegRect bounds;
    };
    Target CurrentTarget() const;
    // The clip of a primitive; on the screen it is also a part drawn.
    PegRect ClipFor(PegThing* thing, const Target& target);
    void FillSpan(const Target& t, const PegRect& clip, int y, int x0, int x1, COLORVAL color, std::uint16_t mode);
    void FillRect(const Target& t, const PegRect& clip, const PegRect& rect, COLORVAL color, std::uint16_t mode);
    void DrawBitmapAt(const Target& t, const PegRect& clip, int x, int y, const PegBitmap& bitmap, int mode);

    std::vector<PegBitmap*> mTargets;
};

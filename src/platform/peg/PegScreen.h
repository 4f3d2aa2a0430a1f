// The screen of the kit: a drawing buffer that things draw into and a display buffer that
// shows what was drawn, both of the screen's size, in the 32-bit pixel format. Drawing happens
// between BeginDraw and EndDraw (which nest); every primitive is clipped to the drawing
// thing's clip rectangle and to the invalidated area. When the outermost EndDraw finds an
// invalidated area, memoryToScreen copies that area from the drawing to the display buffer
// (a host's screen then shows it) and the area is cleared. The screen also keeps the parts
// of the area that were invalidated or drawn (parts apart stay apart, at most kMaxParts of
// them, else the whole area): each part is shown by a memoryToScreen of its own, so that
// changes far apart in one draw never show the screen between them.
//
// Between BeginDraw (thing, bitmap) and EndDraw (bitmap) the primitives draw into a 32-bit
// bitmap instead, clipped to the bitmap and the thing.
//
// Bitmap draw flags: 0 plain, 1 with a soft shadow (two light translucent grey copies of the
// picture's shape, offset by one and two pixels, under it), 3 greyed (each pixel a light grey
// of its mean brightness).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegFont.h"
#include "platform/peg/PegTypes.h"

class PegThing;

constexpr std::uint8_t BMD_PLAIN = 0;
constexpr std::uint8_t BMD_SHADOW = 1;
constexpr std::uint8_t BMD_GREYED = 3;

class PegScreen {
public:
    virtual ~PegScreen();
    PegScreen(const PegScreen&) = delete;
    PegScreen& operator=(const PegScreen&) = delete;

    std::int16_t GetXRes() const { return mWidth; }
    std::int16_t GetYRes() const { return mHeight; }
    PegRect Bounds() const { return PegRect(0, 0, mWidth - 1, mHeight - 1); }

    static constexpr std::size_t kMaxParts = 8;

    // Adds the rectangle (clipped to the screen) to the invalidated area.
    void Invalidate(const PegRect& rect);
    const PegRect& GetInvalidRect() const { return mInvalid; }
    bool HasInvalid() const { return !mInvalid.IsEmpty(); }
    void ClearInvalid();
    // Inside an outer draw: the area (clipped to the screen) alone is the invalidated area
    // while the work runs, so that it draws that area only; then the area joins the outer one.
    template <class Work>
    void DrawAreaAlone(const PegRect& area, Work work)
    {
        const PegRect outer = mInvalid;
        mInvalid = area & Bounds();
        NotePart(mInvalid);
        work();
        mInvalid = outer | (area & Bounds());
    }

    // With nothing invalidated yet, the first BeginDraw invalidates the thing's clip rectangle.
    virtual void BeginDraw(PegThing* thing) = 0;
    virtual void EndDraw() = 0;
    virtual void BeginDraw(PegThing* thing, PegBitmap* target) = 0;
    virtual void EndDraw(PegBitmap* target) = 0;
    int DrawNesting() const { return mDrawNesting; }
    // Microseconds from the outermost BeginDraw to now (0 outside a draw): what a drawing
    // that is being shown cost so far.
    std::int64_t DrawMicroseconds() const;

    // Copies the invalidated area into the display buffer.
    virtual void memoryToScreen() = 0;
    // The pixel at (x, y) of the drawing buffer; 0 outside.
    virtual COLORVAL readPixel(std::int16_t x, std::int16_t y) = 0;
    // Sets palette entries first to first + count - 1 from RGB triples.
    virtual void setPalette(int first, int count, const std::uint8_t* rgb) = 0;
    COLORVAL GetPaletteColor(std::uint8_t index) const { return mPalette[index]; }

    // The display's contrast level, 0 to 100 (100 until set); setting another level redraws the
    // whole screen. Answers whether the level changed.
    bool SetContrast(int level);
    int GetContrast() const { return mContrast; }
    const COLORVAL* GetPalette() const { return mPalette; }

    virtual void Line(PegThing* thing, int x0, int y0, int x1, int y1, COLORVAL color, int width = 1) = 0;
    // A frame of width pixels in the foreground colour; with CF_FILL the rectangle filled
    // first in the background colour (translucent or shaded with those flags).
    virtual void Rectangle(PegThing* thing, const PegRect& rect, const PegColor& color, int width = 1) = 0;
    virtual void Ellipse(PegThing* thing, const PegRect& rect, const PegColor& color, int width = 1) = 0;
    virtual void Bitmap(PegThing* thing, PegPoint where, const PegBitmap* bitmap, std::uint8_t flag = BMD_PLAIN) = 0;
    // The text with its cell's top-left corner at the point; with CF_FILL the cells are
    // filled first. count < 0: up to the terminating zero.
    virtual void DrawText(PegThing* thing, PegPoint where, const char* text, const PegColor& color, const PegFont* font,
                          int count = -1) = 0;
    // Copies the rectangle (clipped to the screen) of the drawing buffer into the capture.
    virtual void Capture(PegCapture* capture, const PegRect& rect) = 0;

    static std::int32_t TextWidth(const char* text, const PegFont* font, int count = -1);
    static std::int32_t TextHeight(const char* text, const PegFont* font);
    // x * y / 255 without the fraction, from a table.
    static std::uint8_t Product(std::uint8_t x, std::uint8_t y) { return ProductTable()[x * 256 + y]; }
    static const std::uint8_t* ProductTable();

    COLORVAL* GetDrawingRow(int y) const { return mDrawing + std::int32_t(y) * mWidth; }
    COLORVAL* GetDisplayRow(int y) const { return mDisplay + std::int32_t(y) * mWidth; }

protected:
    // For the screen rectangle (0, 0) to (width - 1, height - 1).
    explicit PegScreen(const PegRect& rect);
    // The kit's creation step: the two buffers, cleared, and the default palette.
    void CreateBuffers();
    // An outermost draw begins now (for DrawMicroseconds).
    void MarkDrawBegin();
    // The rectangle (within the invalidated area) is drawn or invalidated.
    void NotePart(const PegRect& rect);
    // Shows the invalidated area, part by part (the outermost EndDraw), and clears it.
    void ShowInvalid();

    std::int16_t mWidth;
    std::int16_t mHeight;
    COLORVAL* mDrawing = nullptr;
    COLORVAL* mDisplay = nullptr;
    PegRect mInvalid;
    std::vector<PegRect> mParts;
    bool mPartsJoined = false;  // more parts than kept: the whole area is shown
    int mDrawNesting = 0;
    std::int64_t mDrawBegan = 0;  // steady-clock nanoseconds of the outermost BeginDraw
    int mContrast = 100;
    COLORVAL mPalette[256] = {};
};

// The default palette: index RRRGGGBB, each part scaled to 0..255 (0 black, 224 red, 255 white).
const std::uint8_t* PegDefaultPalette();

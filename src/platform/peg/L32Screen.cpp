/*
 * Draws lines, shapes, bitmaps and text as 32-bit pixels, into the screen's drawing buffer or a
 * bitmap pushed by BeginDraw with a target. A primitive takes CurrentTarget, then ClipFor, and
 * gives up when the clip is empty; that clip keeps the later pixel writes inside the buffer.
 * Screen drawing belongs between BeginDraw and EndDraw, since it is cut to the invalid area, which
 * the outermost EndDraw has shown. memoryToScreen copies that area to the display buffer; pixel
 * reads and captures come from the drawing buffer, so they can be ahead of the display.
 */
#include "platform/peg/L32Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/peg/PegCharacters.h"
#include "platform/peg/PegThing.h"

namespace {

// Weights color by coverage and what lies below by 255 - coverage, part by part, so 128 is about
// half of both. Coverage 255 returns color untouched, top byte included.
COLORVAL mix(COLORVAL below, COLORVAL color, std::uint8_t coverage)
{
    if (coverage == 255) return color;
    const std::uint8_t rest = static_cast<std::uint8_t>(255 - coverage);
    const auto channel = [&](unsigned b, unsigned c) {
        return unsigned(PegScreen::Product(std::uint8_t(b), rest)) + PegScreen::Product(std::uint8_t(c), coverage);
    };
    return PegRGB(channel(PegRed(below), PegRed(color)), channel(PegGreen(below), PegGreen(color)),
                  channel(PegBlue(below), PegBlue(color)));
}

COLORVAL scaled(COLORVAL color, std::uint8_t factor)
{
    return PegRGB(PegScreen::Product(std::uint8_t(PegRed(color)), factor), PegScreen::Product(std::uint8_t(PegGreen(color)), factor),
                  PegScreen::Product(std::uint8_t(PegBlue(color)), factor));
}

// An 8-bit bitmap is keyed by palette index, so two entries of the same colour stay distinct; a
// 32-bit one is keyed by colour, with the top byte ignored.
bool isTransparent(const PegBitmap& bitmap, std::uint32_t value)
{
    if (!bitmap.HasTrans()) return false;
    if (bitmap.uBitsPix == 8) return value == (bitmap.dTransColor & 0xFF);
    return (value & PegRGBMask) == (bitmap.dTransColor & PegRGBMask);
}

constexpr COLORVAL kShadow = PegRGB(160, 160, 160);

// Four pixels at a time, as the compiler's vector extension gives them.
typedef std::uint32_t Pixels4 __attribute__((vector_size(16)));

// n pixels of one colour: a few by hand, the rest by copies of what is already filled.
void fillPixels(COLORVAL* out, int n, COLORVAL color)
{
    const int head = std::min(n, 16);
    for (int i = 0; i < head; ++i) out[i] = color;
    // The filled part doubles until the rest is shorter, and copied never exceeds done, so source
    // and destination do not overlap, as memcpy requires. For n = 50: 16 by hand, then 16, then
    // 18.
    for (int done = head; done < n;) {
        const int copied = std::min(done, n - done);
        std::memcpy(out + done, out, std::size_t(copied) * sizeof(COLORVAL));
        done += copied;
    }
}

// n pixels of a 32-bit picture without their top bytes; with a transparent colour, its pixels
// leave what lies below.
void copyPixels(COLORVAL* out, const std::uint32_t* in, int n, bool transparent, COLORVAL key)
{
    const Pixels4 mask = {PegRGBMask, PegRGBMask, PegRGBMask, PegRGBMask};
    const Pixels4 keys = {key, key, key, key};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Pixels4 v;
        std::memcpy(&v, in + i, sizeof v);
        v &= mask;
        if (transparent) {
            Pixels4 below;
            std::memcpy(&below, out + i, sizeof below);
            // The comparison sets all bits of a lane that differs from the key and clears the
            // others, giving a mask that picks v or below. The key must come without a top byte,
            // as v has lost its own.
            const Pixels4 shown = (Pixels4)(v != keys);
            v = (v & shown) | (below & ~shown);
        }
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < n; ++i) {
        const COLORVAL v = in[i] & PegRGBMask;
        if (!transparent || v != key) out[i] = v;
    }
}

}  // namespace

L32Screen::L32Screen(const PegRect& rect) : PegScreen(rect)
{
    CreateBuffers();
}

L32Screen::~L32Screen() = default;

// The innermost bitmap target wins over the screen. One that is null, without pixels or not 32-bit
// gives null pixels, for which ClipFor returns an empty clip, so the drawing is dropped rather
// than sent to the screen.
L32Screen::Target L32Screen::CurrentTarget() const
{
    if (!mTargets.empty()) {
        const PegBitmap* b = mTargets.back();
        if (!b || b->uBitsPix != 32 || !b->pStart) return {nullptr, 0, PegRect()};
        return {b->Pixels32(), b->wWidth, PegRect(0, 0, b->wWidth - 1, b->wHeight - 1)};
    }
    return {mDrawing, mWidth, Bounds()};
}

PegRect L32Screen::ClipFor(PegThing* thing, const Target& target)
{
    if (!target.pixels) return PegRect();
    PegRect clip = target.bounds;
    if (thing) clip &= thing->mClip;
    if (mTargets.empty()) {
        clip &= mInvalid;
        NotePart(clip);
    }
    return clip;
}

void L32Screen::BeginDraw(PegThing* thing)
{
    // With nothing invalid, ClipFor would cut all screen drawing away, so the outermost draw
    // invalidates the thing's own clip first. Nested calls just raise the count.
    if (mDrawNesting == 0 && mTargets.empty() && mInvalid.IsEmpty() && thing) Invalidate(thing->mClip);
    if (mDrawNesting == 0) MarkDrawBegin();
    ++mDrawNesting;
}

void L32Screen::EndDraw()
{
    if (mDrawNesting == 0) return;
    // Shown while the draw still counts as running, so that the host can tell its cost.
    if (mDrawNesting == 1 && HasInvalid()) ShowInvalid();
    --mDrawNesting;
}

void L32Screen::BeginDraw(PegThing*, PegBitmap* target)
{
    // Pushed even when null, so that the matching EndDraw finds it on top.
    mTargets.push_back(target);
}

void L32Screen::EndDraw(PegBitmap* target)
{
    // Targets must end in the reverse order of their beginning: an end for one that is not on top
    // changes nothing.
    if (!mTargets.empty() && mTargets.back() == target) mTargets.pop_back();
}

void L32Screen::memoryToScreen()
{
    if (!HasInvalid()) return;
    const PegRect r = mInvalid & Bounds();
    if (r.IsEmpty()) return;
    const std::size_t bytes = std::size_t(r.Width()) * sizeof(COLORVAL);
    for (int y = r.wTop; y <= r.wBottom; ++y) std::memcpy(GetDisplayRow(y) + r.wLeft, GetDrawingRow(y) + r.wLeft, bytes);
}

COLORVAL L32Screen::readPixel(std::int16_t x, std::int16_t y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    return GetDrawingRow(y)[x];
}

void L32Screen::setPalette(int first, int count, const std::uint8_t* rgb)
{
    if (!rgb || first < 0) return;
    // rgb holds three bytes an entry; entries past 255 are dropped, so first 250 with count 10
    // sets 250 to 255.
    for (int i = 0; i < count && first + i < 256; ++i) {
        mPalette[first + i] = PegRGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    }
}

// Both x0 and x1 are inclusive, and a span with x0 > x1 draws nothing, which Ellipse relies on.
void L32Screen::FillSpan(const Target& t, const PegRect& clip, int y, int x0, int x1, COLORVAL color, std::uint16_t mode)
{
    if (y < clip.wTop || y > clip.wBottom) return;
    x0 = std::max<int>(x0, clip.wLeft);
    x1 = std::min<int>(x1, clip.wRight);
    if (x0 > x1) return;
    COLORVAL* row = t.pixels + std::int32_t(y) * t.pitch;
    const unsigned alpha = color >> 24;
    // CF_TRANSLUCENT comes first and replaces the colour's own transparency with about half;
    // otherwise a top byte of 64 gives coverage 255 - 64 = 191.
    if (mode & CF_TRANSLUCENT) {
        for (int x = x0; x <= x1; ++x) row[x] = mix(row[x], color, 128);
    } else if (alpha != 0) {
        for (int x = x0; x <= x1; ++x) row[x] = mix(row[x], color, static_cast<std::uint8_t>(255 - alpha));
    } else {
        fillPixels(row + x0, x1 - x0 + 1, color);
    }
}

void L32Screen::FillRect(const Target& t, const PegRect& clip, const PegRect& rect, COLORVAL color, std::uint16_t mode)
{
    const PegRect r = rect & clip;
    if (r.IsEmpty()) return;
    // The shade is measured from rect, not from the clipped r, so a partial redraw matches its
    // surroundings. With 11 rows height is 10, and row 5 gets 255 - 102 * 5 / 10 = 204. The max
    // keeps a single row from dividing by zero.
    const int height = std::max(1, rect.Height() - 1);
    for (int y = r.wTop; y <= r.wBottom; ++y) {
        COLORVAL c = color;
        // Shaded: full brightness at the top down to 60 % at the bottom.
        if (mode & CF_SHADED) c = scaled(color, static_cast<std::uint8_t>(255 - 102 * (y - rect.wTop) / height));
        FillSpan(t, clip, y, r.wLeft, r.wRight, c, mode & CF_TRANSLUCENT);
    }
}

void L32Screen::Line(PegThing* thing, int x0, int y0, int x1, int y1, COLORVAL color, int width)
{
    const Target t = CurrentTarget();
    const PegRect clip = ClipFor(thing, t);
    if (clip.IsEmpty()) return;
    width = std::max(width, 1);
    const int before = (width - 1) / 2;
    const int after = width / 2;
    // Horizontal and vertical lines are one rectangle, widened across their direction, so their
    // ends stay at the given points.
    if (y0 == y1 || x0 == x1) {
        PegRect r(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
        if (y0 == y1) {
            r.wTop = std::int16_t(r.wTop - before);
            r.wBottom = std::int16_t(r.wBottom + after);
        } else {
            r.wLeft = std::int16_t(r.wLeft - before);
            r.wRight = std::int16_t(r.wRight + after);
        }
        FillRect(t, clip, r, color, CF_NONE);
        return;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // Integer stepping with dy held negative: err decides whether x, y or both move. From (0, 0)
    // to (3, 1) err starts at 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1).
    int err = dx + dy;
    for (;;) {
        if (width == 1) {
            if (clip.Contains(x0, y0)) {
                COLORVAL& pixel = t.pixels[std::int32_t(y0) * t.pitch + x0];
                pixel = (color >> 24) != 0 ? mix(pixel, color, static_cast<std::uint8_t>(255 - (color >> 24))) : color;
            }
        } else {
            FillRect(t, clip, PegRect(x0 - before, y0 - before, x0 + after, y0 + after), color, CF_NONE);
        }
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void L32Screen::Rectangle(PegThing* thing, const PegRect& rect, const PegColor& color, int width)
{
    const Target t = CurrentTarget();
    const PegRect clip = ClipFor(thing, t);
    if (clip.IsEmpty() || rect.IsEmpty()) return;
    if (color.uFlags & CF_FILL) FillRect(t, clip, rect, color.uBackground, color.uFlags);
    if (width <= 0) return;
    // A border thicker than the rectangle is held to its size, which keeps the four bars inside:
    // width 5 in 20 by 3 becomes 3.
    const int w = std::min({width, rect.Width(), rect.Height()});
    FillRect(t, clip, PegRect(rect.wLeft, rect.wTop, rect.wRight, rect.wTop + w - 1), color.uForeground, CF_NONE);
    FillRect(t, clip, PegRect(rect.wLeft, rect.wBottom - w + 1, rect.wRight, rect.wBottom), color.uForeground, CF_NONE);
    FillRect(t, clip, PegRect(rect.wLeft, rect.wTop, rect.wLeft + w - 1, rect.wBottom), color.uForeground, CF_NONE);
    FillRect(t, clip, PegRect(rect.wRight - w + 1, rect.wTop, rect.wRight, rect.wBottom), color.uForeground, CF_NONE);
}

void L32Screen::Ellipse(PegThing* thing, const PegRect& rect, const PegColor& color, int width)
{
    const Target t = CurrentTarget();
    const PegRect clip = ClipFor(thing, t);
    if (clip.IsEmpty() || rect.IsEmpty()) return;
    // Edges are inclusive, so 1 is added to reach the middle: 0 to 9 gives centre 5.0 and radius
    // 5.0. Row 0 then has v = -0.9 and a half-width of 2.18, covering pixels 3 to 6.
    const double cx = (rect.wLeft + rect.wRight + 1) / 2.0;
    const double cy = (rect.wTop + rect.wBottom + 1) / 2.0;
    const double rx = rect.Width() / 2.0;
    const double ry = rect.Height() / 2.0;
    // Half the width of an ellipse of these radii at the row's middle; negative outside it.
    const auto half = [&](double radiusX, double radiusY, int y) {
        if (radiusX <= 0 || radiusY <= 0) return -1.0;
        const double v = (y + 0.5 - cy) / radiusY;
        return v * v >= 1.0 ? -1.0 : radiusX * std::sqrt(1.0 - v * v);
    };
    const int w = std::max(width, 0);
    for (int y = rect.wTop; y <= rect.wBottom; ++y) {
        const double outer = half(rx, ry, y);
        if (outer < 0) continue;
        const int left = int(std::lround(cx - outer));
        const int right = int(std::lround(cx + outer)) - 1;
        const double inner = w > 0 ? half(rx - w, ry - w, y) : outer;
        // Where the inner ellipse misses the row, the inner span is made empty just past right, so
        // the left border piece covers the whole row and the right one is empty. Without a border,
        // inner equals outer and the fill takes the row.
        const int innerLeft = inner < 0 ? right + 1 : int(std::lround(cx - inner));
        const int innerRight = inner < 0 ? right : int(std::lround(cx + inner)) - 1;
        if (color.uFlags & CF_FILL) {
            COLORVAL c = color.uBackground;
            if (color.uFlags & CF_SHADED) c = scaled(c, static_cast<std::uint8_t>(255 - 102 * (y - rect.wTop) / std::max(1, rect.Height() - 1)));
            FillSpan(t, clip, y, innerLeft, innerRight, c, color.uFlags & CF_TRANSLUCENT);
        }
        if (w > 0) {
            FillSpan(t, clip, y, left, innerLeft - 1, color.uForeground, CF_NONE);
            FillSpan(t, clip, y, innerRight + 1, right, color.uForeground, CF_NONE);
        }
    }
}

void L32Screen::DrawBitmapAt(const Target& t, const PegRect& clip, int x, int y, const PegBitmap& bitmap, int mode)
{
    const PegRect area = PegRect::Sized(x, y, bitmap.wWidth, bitmap.wHeight) & clip;
    if (area.IsEmpty()) return;
    const COLORVAL* palette = bitmap.pPalette ? bitmap.pPalette : mPalette;
    const int count = area.Width();
    for (int row = area.wTop; row <= area.wBottom; ++row) {
        COLORVAL* out = t.pixels + std::int32_t(row) * t.pitch + area.wLeft;
        // Source rows follow one another without padding. A bitmap 10 wide placed at x = -3 and
        // clipped at 0 starts its first row at pixel 3.
        const std::size_t first = std::size_t(row - y) * bitmap.wWidth + std::size_t(area.wLeft - x);
        if (mode == BMD_PLAIN && bitmap.uBitsPix == 32) {
            copyPixels(out, bitmap.Pixels32() + first, count, bitmap.HasTrans(), bitmap.dTransColor & PegRGBMask);
            continue;
        }
        for (int col = 0; col < count; ++col) {
            std::uint32_t value;
            COLORVAL pixel;
            if (bitmap.uBitsPix == 8) {
                value = bitmap.pStart[first + std::size_t(col)];
                pixel = palette[value];
            } else {
                value = bitmap.Pixels32()[first + std::size_t(col)];
                pixel = value;
            }
            if (isTransparent(bitmap, value)) continue;
            // Mode 1 is Bitmap's shadow pass: the bitmap lends its shape, not its colours.
            if (mode == 1) {
                out[col] = mix(out[col], kShadow, 96);
            } else if (mode == BMD_GREYED) {
                // Black becomes 140 and white 240; pure red has mean 85 and becomes 173.
                const unsigned mean = (PegRed(pixel) + PegGreen(pixel) + PegBlue(pixel)) / 3;
                const unsigned light = 140 + mean * 100 / 255;
                out[col] = PegRGB(light, light, light);
            } else {
                out[col] = pixel & PegRGBMask;
            }
        }
    }
}

void L32Screen::Bitmap(PegThing* thing, PegPoint where, const PegBitmap* bitmap, std::uint8_t flag)
{
    if (!bitmap || !bitmap->pStart || bitmap->wWidth == 0 || bitmap->wHeight == 0) return;
    if (bitmap->uBitsPix != 8 && bitmap->uBitsPix != 32) return;
    const Target t = CurrentTarget();
    const PegRect clip = ClipFor(thing, t);
    if (clip.IsEmpty()) return;
    // Both shadow passes go before the picture, which is drawn over them; where they overlap, the
    // grey is mixed in twice.
    if (flag == BMD_SHADOW) {
        DrawBitmapAt(t, clip, where.x + 2, where.y + 2, *bitmap, 1);
        DrawBitmapAt(t, clip, where.x + 1, where.y + 1, *bitmap, 1);
    }
    DrawBitmapAt(t, clip, where.x, where.y, *bitmap, flag == BMD_GREYED ? BMD_GREYED : 0);
}

void L32Screen::DrawText(PegThing* thing, PegPoint where, const char* text, const PegColor& color, const PegFont* font,
                         int count)
{
    if (!text) return;
    if (!font) font = &PegFont13;
    const Target t = CurrentTarget();
    const PegRect clip = ClipFor(thing, t);
    if (clip.IsEmpty()) return;
    int x = where.x;
    const std::uint8_t opacity = static_cast<std::uint8_t>(255 - (color.uForeground >> 24));
    int length = 1;
    // i and count run over the chars of text, and PegReadCode sets length, the step to the next
    // code, so continue still moves on. A negative count reads up to the terminating zero.
    for (int i = 0; (count < 0 || i < count) && text[i] != '\0'; i += length) {
        const PegGlyph glyph = PegFindGlyph(font, static_cast<std::uint16_t>(PegReadCode(text, i, count, length)));
        if (glyph.width <= 0) continue;
        const int height = glyph.page->uHeight;
        if (color.uFlags & CF_FILL) FillRect(t, clip, PegRect::Sized(x, where.y, glyph.width, height), color.uBackground, CF_NONE);
        const PegRect cell = PegRect::Sized(x, where.y, glyph.width, height) & clip;
        for (int y = cell.wTop; y <= cell.wBottom; ++y) {
            COLORVAL* row = t.pixels + std::int32_t(y) * t.pitch;
            for (int px = cell.wLeft; px <= cell.wRight; ++px) {
                // The glyph's coverage is scaled by the colour's opacity, and a zero result leaves
                // the pixel as it is.
                const std::uint8_t coverage = PegScreen::Product(PegGlyphCoverage(glyph, px - x, y - where.y), opacity);
                if (coverage) row[px] = mix(row[px], color.uForeground, coverage);
            }
        }
        x += glyph.width;
        // x never moves back, so later glyphs cannot reach the clip.
        if (x > clip.wRight) break;
    }
}

void L32Screen::Capture(PegCapture* capture, const PegRect& rect)
{
    if (!capture) return;
    // Reset comes before the area is checked, so a rectangle outside the screen still resets the
    // capture.
    capture->Reset();
    const PegRect r = rect & Bounds();
    if (r.IsEmpty()) return;
    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(std::uint16_t(r.Width()), std::uint16_t(r.Height()), 32);
    if (!bitmap) return;
    bitmap->uFlags = BMF_NATIVE;
    for (int y = r.wTop; y <= r.wBottom; ++y) {
        std::memcpy(bitmap->Pixels32() + std::size_t(y - r.wTop) * bitmap->wWidth, GetDrawingRow(y) + r.wLeft,
                    std::size_t(r.Width()) * sizeof(COLORVAL));
    }
    capture->Take(*bitmap);
    capture->SetPos(r);
    delete bitmap;  // the record only; the capture keeps the pixels
}

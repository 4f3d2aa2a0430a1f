/*
 * Keeps the drawing and display buffers, tracks which areas must be shown, and supplies text
 * measures and lookup tables. Invalidate records an area twice: in mInvalid, the bounding
 * rectangle, and in mParts, a short list of separate rectangles. ShowInvalid hands the parts, or
 * the bounding rectangle when there are too many, to memoryToScreen and then clears both records.
 */
#include "platform/peg/PegScreen.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/peg/HostMemory.h"
#include "platform/peg/PegCharacters.h"
#include "platform/peg/PegPresentationManager.h"

PegScreen::PegScreen(const PegRect& rect)
    : mWidth(static_cast<std::int16_t>(rect.Width())), mHeight(static_cast<std::int16_t>(rect.Height()))
{
}

PegScreen::~PegScreen()
{
    HostAllocator<COLORVAL>::deallocate(mDrawing);
    HostAllocator<COLORVAL>::deallocate(mDisplay);
}

void PegScreen::CreateBuffers()
{
    const std::size_t pixels = std::size_t(mWidth) * mHeight;
    mDrawing = HostAllocator<COLORVAL>::allocate(pixels);
    mDisplay = HostAllocator<COLORVAL>::allocate(pixels);
    PegBitmapPool::Instance().Reserve();
    setPalette(0, 256, PegDefaultPalette());
}

bool PegScreen::SetContrast(int level)
{
    level = std::clamp(level, 0, 100);
    // Levels are compared after clamping, so 150 when the contrast is already 100 causes no
    // redraw.
    if (level == mContrast) return false;
    mContrast = level;
    if (PegPresentationManager* presentation = PegThing::Presentation()) presentation->Redraw(Bounds());
    return true;
}

namespace {

std::int64_t nowNanoseconds()
{
    // The steady clock does not jump when the system time is set, so differences stay meaningful.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void PegScreen::MarkDrawBegin()
{
    mDrawBegan = nowNanoseconds();
}

std::int64_t PegScreen::DrawMicroseconds() const
{
    return mDrawNesting == 0 ? 0 : (nowNanoseconds() - mDrawBegan) / 1000;
}

void PegScreen::Invalidate(const PegRect& rect)
{
    mInvalid |= rect & Bounds();
    NotePart(rect & Bounds());
}

void PegScreen::ClearInvalid()
{
    mInvalid = PegRect();
    mParts.clear();
    mPartsJoined = false;
}

// Adds a rectangle, merging it with one it overlaps or where the union costs no more pixels than
// the two apart. Two 10 x 10 squares side by side join (200 against 200); with a gap of 10 between
// them they stay apart (300 against 200). A merged part may now reach others, so the search
// restarts; each merge removes an entry, so it ends.
void PegScreen::NotePart(const PegRect& rect)
{
    if (rect.IsEmpty() || mPartsJoined) return;
    const auto pixels = [](const PegRect& r) { return std::int64_t(r.Width()) * r.Height(); };
    PegRect part = rect;
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = mParts.begin(); it != mParts.end(); ++it) {
            if (it->Contains(part)) return;
            if (it->Overlap(part) || pixels(*it | part) <= pixels(*it) + pixels(part)) {
                part |= *it;
                mParts.erase(it);
                joined = true;
                break;
            }
        }
    }
    mParts.push_back(part);
    // Past the limit the list is no longer kept up, and until ClearInvalid the bounding rectangle
    // stands in for it.
    if (mParts.size() > kMaxParts) mPartsJoined = true;
}

void PegScreen::ShowInvalid()
{
    if (mPartsJoined || mParts.size() <= 1) {
        memoryToScreen();
    } else {
        // The parts are copied so that the loop does not depend on mParts staying unchanged, and
        // mInvalid is narrowed to one part per call because that is how memoryToScreen gets its
        // area.
        const std::vector<PegRect> parts = mParts;
        for (const PegRect& part : parts) {
            mInvalid = part;
            memoryToScreen();
        }
    }
    ClearInvalid();
}

std::int32_t PegScreen::TextWidth(const char* text, const PegFont* font, int count)
{
    if (!text) return 0;
    if (!font) font = &PegFont13;
    std::int32_t width = 0;
    int length = 1;
    // A negative count measures up to the terminating zero; otherwise the text ends at whichever
    // comes first.
    for (int i = 0; (count < 0 || i < count) && text[i] != '\0'; i += length) {
        width += PegFindGlyph(font, static_cast<std::uint16_t>(PegReadCode(text, i, count, length))).width;
    }
    return width;
}

std::int32_t PegScreen::TextHeight(const char*, const PegFont* font)
{
    return (font ? font : &PegFont13)->uHeight;
}

const std::uint8_t* PegScreen::ProductTable()
{
    static const std::array<std::uint8_t, 256 * 256> table = [] {
        std::array<std::uint8_t, 256 * 256> t{};
        for (int x = 0; x < 256; ++x) {
            // Entry x * 256 + y holds x * y / 255 rounded down, which saves a division per pixel:
            // 128 and 128 give 64, and 255 leaves the other factor unchanged.
            for (int y = 0; y < 256; ++y) t[x * 256 + y] = static_cast<std::uint8_t>(x * y / 255);
        }
        return t;
    }();
    return table.data();
}

const std::uint8_t* PegDefaultPalette()
{
    static const std::array<std::uint8_t, 768> palette = [] {
        std::array<std::uint8_t, 768> p{};
        for (int i = 0; i < 256; ++i) {
            // The index is split into 3, 3 and 2 bits, each stretched to 0..255. Index 37 (binary
            // 001 001 01) gives 36, 36, 85.
            p[i * 3] = static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7);
            p[i * 3 + 1] = static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7);
            p[i * 3 + 2] = static_cast<std::uint8_t>((i & 3) * 255 / 3);
        }
        return p;
    }();
    return palette.data();
}

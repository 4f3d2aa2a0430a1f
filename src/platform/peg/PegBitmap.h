// Pictures of the kit. A bitmap record holds 32-bit pixels (0x00RRGGBB, rows top-down, pitch =
// width) or 8-bit palette indices with a palette of 256 colours; with BMF_HAS_TRANS the pixels
// equal to the transparent colour (its low 24 bits) or index are not drawn. Pixels come from
// the bitmap pool, a fixed block of 5,500,000 bytes that asks its out-of-memory hook to make
// room before it falls back to the heap, and reports every allocation and free to its trace hook.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/peg/PegTypes.h"

constexpr std::uint8_t BMF_NATIVE = 0x02;     // a capture of the screen, in its own format
constexpr std::uint8_t BMF_HAS_TRANS = 0x10;
constexpr std::uint8_t BMF_PALETTE = 0x80;    // 8-bit indices into pPalette

struct PegBitmap {
    std::uint8_t uFlags = 0;
    std::uint8_t uBitsPix = 32;
    std::uint16_t wWidth = 0;
    std::uint16_t wHeight = 0;
    std::uint32_t dTransColor = 0;
    std::uint8_t* pStart = nullptr;
    const COLORVAL* pPalette = nullptr;  // 256 entries, not owned

    bool HasTrans() const { return (uFlags & BMF_HAS_TRANS) != 0; }
    COLORVAL* Pixels32() const { return reinterpret_cast<COLORVAL*>(pStart); }
    // Captures of the 16- and 24-bit screens hold two or three bytes a pixel.
    std::size_t ByteSize() const
    {
        const std::size_t bytes = uBitsPix == 8 ? 1 : uBitsPix == 16 ? 2 : uBitsPix == 24 ? 3 : 4;
        return std::size_t(wWidth) * wHeight * bytes;
    }
};

// A rectangle of the screen copied into a bitmap of its own, freed with the record.
class PegCapture {
public:
    PegCapture() = default;
    ~PegCapture() { Reset(); }
    PegCapture(const PegCapture&) = delete;
    PegCapture& operator=(const PegCapture&) = delete;

    // Frees the copy.
    void Reset();
    bool IsValid() const { return mBitmap.pStart != nullptr; }
    const PegRect& Pos() const { return mRect; }
    PegBitmap* Bitmap() { return &mBitmap; }
    void SetPos(const PegRect& rect) { mRect = rect; }
    // Takes over the pixels of a bitmap of the pool.
    void Take(const PegBitmap& bitmap);

private:
    PegRect mRect;
    PegBitmap mBitmap;
};

class PegBitmapPool {
public:
    static constexpr std::size_t kPoolSize = 5500000;
    // Trace hook kinds.
    enum : int { HeapAllocated = 0, PoolAllocated = 1, HeapFreed = 2, PoolFreed = 3 };
    // Asked for room for a request of that many bytes (0: the pool's bookkeeping is damaged);
    // true when it freed something, and the pool tries again.
    using OutOfMemoryHook = bool (*)(std::size_t size);
    using TraceHook = void (*)(int kind, std::size_t size);

    static PegBitmapPool& Instance();

    // Reserves the pool's memory (done at the first request when not before).
    void Reserve();
    // Rounded up to 4 bytes; never null (the heap takes what the pool cannot).
    void* Allocate(std::size_t size);
    void Free(void* block);
    void SetHooks(OutOfMemoryHook outOfMemory, TraceHook trace);
    std::size_t BytesInUse() const { return mInUse; }
    bool InPool(const void* block) const;

    // A new bitmap record of that size with uninitialised pixels from the pool; null for a
    // size of 0 or a depth other than 8 and 32.
    static PegBitmap* CreateBitmap(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel = 32);
    // The record and its pixels; null does nothing.
    static void DestroyBitmap(PegBitmap* bitmap);
    // Gives the pixels back and leaves the record empty.
    static void FreePixels(PegBitmap& bitmap);

private:
    PegBitmapPool() = default;
    struct Block;
    Block* FindFree(std::size_t size);
    void Merge(Block* block);

    std::uint8_t* mMemory = nullptr;
    Block* mFirst = nullptr;
    std::size_t mInUse = 0;
    OutOfMemoryHook mOutOfMemory = nullptr;
    TraceHook mTrace = nullptr;
};

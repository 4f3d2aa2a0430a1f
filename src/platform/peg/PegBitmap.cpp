/*
 * Serves pixel memory from one fixed block, cut into a list of blocks kept in address order.
 * Allocate takes the first free block that fits and splits off the surplus; Free joins a block
 * with its free neighbours. When nothing fits, the out-of-memory hook may make room for another
 * try, and after that the request goes to malloc. Captures and bitmap records sit on top and
 * return their pixels through FreePixels, wherever those came from.
 */
#include "platform/peg/PegBitmap.h"

#include <cstdlib>
#include <new>

// Pool blocks: a header, then the payload; every block knows its neighbours, so that a freed
// block merges with free ones on both sides.
struct PegBitmapPool::Block {
    static constexpr std::uint32_t kMagic = 0x50424D50;  // "PBMP"
    std::uint32_t magic;
    bool free;
    std::size_t size;  // payload bytes
    Block* prev;
    Block* next;

    std::uint8_t* Payload() { return reinterpret_cast<std::uint8_t*>(this) + kHeader; }
    static Block* Of(void* payload) { return reinterpret_cast<Block*>(static_cast<std::uint8_t*>(payload) - kHeader); }
    // A fixed distance instead of sizeof(Block), so that Payload and Of stay exact inverses. It is
    // a multiple of 16, which keeps a payload as well aligned as its header.
    static constexpr std::size_t kHeader = 48;
};

void PegCapture::Reset()
{
    PegBitmapPool::FreePixels(mBitmap);
    mBitmap = PegBitmap();
    mRect = PegRect();
}

void PegCapture::Take(const PegBitmap& bitmap)
{
    // The old pixels go first, while their pointer is still known. Reset also clears the
    // rectangle, so SetPos has to follow Take.
    Reset();
    mBitmap = bitmap;
}

PegBitmapPool& PegBitmapPool::Instance()
{
    // Never destroyed: pictures freed by static destructors still find it.
    static PegBitmapPool* pool = new PegBitmapPool;
    return *pool;
}

void PegBitmapPool::Reserve()
{
    static_assert(sizeof(Block) <= Block::kHeader);
    if (mMemory) return;
    mMemory = static_cast<std::uint8_t*>(::operator new(kPoolSize, std::align_val_t(16)));
    mFirst = reinterpret_cast<Block*>(mMemory);
    *mFirst = Block{Block::kMagic, true, kPoolSize - Block::kHeader, nullptr, nullptr};
}

bool PegBitmapPool::InPool(const void* block) const
{
    const auto* p = static_cast<const std::uint8_t*>(block);
    return mMemory && p >= mMemory && p < mMemory + kPoolSize;
}

PegBitmapPool::Block* PegBitmapPool::FindFree(std::size_t size)
{
    for (Block* b = mFirst; b; b = b->next) {
        if (b->magic != Block::kMagic) {
            if (mOutOfMemory) mOutOfMemory(0);
            return nullptr;
        }
        if (b->free && b->size >= size) return b;
    }
    return nullptr;
}

void* PegBitmapPool::Allocate(std::size_t size)
{
    Reserve();
    size = (size + 3) & ~std::size_t(3);
    // Payloads are multiples of 16 so that a header split off behind one stays aligned. A request
    // for 100 bytes takes 112.
    const std::size_t payload = (size + 15) & ~std::size_t(15);
    for (;;) {
        if (Block* b = FindFree(payload)) {
            // A split must leave at least 64 payload bytes behind the new header: for a payload of
            // 112 the block needs 224 bytes. A smaller surplus stays with the block and counts as
            // in use.
            if (b->size >= payload + Block::kHeader + 64) {
                auto* rest = reinterpret_cast<Block*>(b->Payload() + payload);
                *rest = Block{Block::kMagic, true, b->size - payload - Block::kHeader, b, b->next};
                if (b->next) b->next->prev = rest;
                b->next = rest;
                b->size = payload;
            }
            b->free = false;
            mInUse += b->size;
            if (mTrace) mTrace(PoolAllocated, size);
            return b->Payload();
        }
        // The search repeats for as long as the hook answers true, so a hook must answer false
        // once it has nothing left to free.
        if (!mOutOfMemory || !mOutOfMemory(size)) break;
    }
    if (mTrace) mTrace(HeapAllocated, size);
    // malloc may answer null for 0 bytes, which would look like a failure here.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    return block;
}

void PegBitmapPool::Merge(Block* b)
{
    // Absorbs only the following block, header included. Free therefore calls it for the block
    // itself and then for a free predecessor, which joins up to three blocks into one.
    if (b->next && b->next->free) {
        Block* n = b->next;
        b->size += Block::kHeader + n->size;
        b->next = n->next;
        if (b->next) b->next->prev = b;
    }
}

void PegBitmapPool::Free(void* block)
{
    if (!block) return;
    // Heap blocks carry no header, so the address must decide before Block::Of is used. Their size
    // is unknown, hence the 0 in the trace.
    if (!InPool(block)) {
        if (mTrace) mTrace(HeapFreed, 0);
        std::free(block);
        return;
    }
    Block* b = Block::Of(block);
    if (b->magic != Block::kMagic || b->free) {
        if (mOutOfMemory) mOutOfMemory(0);
        return;
    }
    b->free = true;
    // Must come before Merge, which enlarges b->size.
    mInUse -= b->size;
    if (mTrace) mTrace(PoolFreed, b->size);
    Merge(b);
    if (b->prev && b->prev->free) Merge(b->prev);
}

void PegBitmapPool::SetHooks(OutOfMemoryHook outOfMemory, TraceHook trace)
{
    mOutOfMemory = outOfMemory;
    mTrace = trace;
}

PegBitmap* PegBitmapPool::CreateBitmap(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel)
{
    if (width == 0 || height == 0 || (bitsPerPixel != 8 && bitsPerPixel != 32)) return nullptr;
    auto* bitmap = new PegBitmap;
    bitmap->uBitsPix = bitsPerPixel;
    bitmap->wWidth = width;
    bitmap->wHeight = height;
    bitmap->pStart = static_cast<std::uint8_t*>(Instance().Allocate(bitmap->ByteSize()));
    return bitmap;
}

void PegBitmapPool::FreePixels(PegBitmap& bitmap)
{
    if (bitmap.pStart) Instance().Free(bitmap.pStart);
    bitmap.pStart = nullptr;
}

void PegBitmapPool::DestroyBitmap(PegBitmap* bitmap)
{
    if (!bitmap) return;
    FreePixels(*bitmap);
    delete bitmap;
}

/*
 * Backs the global new and delete with malloc-family blocks that carry their requested size in
 * front of the bytes handed out. The operators reach allocate or allocateAligned through one retry
 * loop; the deletes step back over the header, report the stored size to the memory account and
 * free the raw block. The header's width depends on the alignment, so a block must go back through
 * the release function, and with the alignment, that match how it was made.
 */
#include "framework/OSSWin32/GlobalAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/OSSI/CMemoryAccount.h"

namespace {

// As wide as the strictest fundamental alignment, so that stepping over the header leaves the
// caller's pointer as aligned as malloc's result.
constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= 16 && kHeader >= sizeof(std::size_t));

// Takes the start of the raw block, not the pointer the caller holds.
std::size_t& sizeField(void* base)
{
    return *static_cast<std::size_t*>(base);
}

// Small blocks: malloc and clear (malloc's fast path); large ones: calloc, which gets
// zeroed pages from the system without touching them.
constexpr std::size_t kCallocFrom = 64 * 1024;

}  // namespace

namespace OSSWin32::GlobalAllocator {

void* allocate(std::size_t size) noexcept
{
    // Keeps the sum below from wrapping: with a 16-byte header, SIZE_MAX would give a total of 15.
    // A size of 0 passes and yields a block of the header alone, so its pointer is not null.
    if (size > SIZE_MAX - kHeader) return nullptr;
    const std::size_t total = size + kHeader;
    void* base = nullptr;
    // With a 16-byte header, a request of 65,519 bytes totals 65,535 and is cleared here; 65,520
    // totals 65,536 and goes to calloc.
    if (total < kCallocFrom) {
        base = std::malloc(total);
        if (base != nullptr) std::memset(base, 0, total);
    } else {
        base = std::calloc(1, total);
    }
    if (base == nullptr) return nullptr;
    sizeField(base) = size;
    // Counts the requested size without the header; release reports the same stored number, so the
    // two balance.
    OSSI::CMemoryAccount::global().onAllocate(size);
    return static_cast<char*>(base) + kHeader;
}

void release(void* block) noexcept
{
    if (block == nullptr) return;
    void* base = static_cast<char*>(block) - kHeader;
    // The size lives in the block itself, so it must be read before the free.
    OSSI::CMemoryAccount::global().onRelease(sizeField(base));
    std::free(base);
}

// Over-aligned blocks keep the size at the start of a header as wide as the alignment.
void* allocateAligned(std::size_t size, std::size_t alignment) noexcept
{
    if (alignment <= kHeader) return allocate(size);
    if (size > SIZE_MAX - 2 * alignment) return nullptr;
    // Header plus size, rounded up to a multiple of the alignment for aligned_alloc: size 100 at
    // alignment 64 gives 227 / 64 * 64 = 192, of which 128 bytes lie behind the header.
    const std::size_t total = (size + alignment + alignment - 1) / alignment * alignment;
    void* base = std::aligned_alloc(alignment, total);
    if (base == nullptr) return nullptr;
    std::memset(base, 0, total);
    sizeField(base) = size;
    OSSI::CMemoryAccount::global().onAllocate(size);
    return static_cast<char*>(base) + alignment;
}

// Must split on kHeader just as allocateAligned does, since a wrong alignment would look for the
// size and the raw block at the wrong address.
void releaseAligned(void* block, std::size_t alignment) noexcept
{
    if (alignment <= kHeader) return release(block);
    if (block == nullptr) return;
    void* base = static_cast<char*>(block) - alignment;
    OSSI::CMemoryAccount::global().onRelease(sizeField(base));
    std::free(base);
}

}  // namespace OSSWin32::GlobalAllocator

// The replacements of the global operators.
#if !defined(QEL_SANITIZED)

namespace {

namespace blocks = OSSWin32::GlobalAllocator;

// The standard's contract: retry through the new-handler, else throw.
template <class Allocate>
void* allocateOrThrow(Allocate allocate)
{
    // Ends with a block or an exception. The handler is fetched anew each round, because it may
    // free memory, install another handler or throw.
    for (;;) {
        if (void* block = allocate()) return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

// Goes through the throwing form so that the new-handler gets its chance here too; whatever it
// throws becomes null.
template <class Allocate>
void* allocateOrNull(Allocate allocate) noexcept
{
    try {
        return allocateOrThrow(allocate);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow([size] { return blocks::allocate(size); });
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow([size] { return blocks::allocate(size); });
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull([size] { return blocks::allocate(size); });
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull([size] { return blocks::allocate(size); });
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow([=] { return blocks::allocateAligned(size, std::size_t(alignment)); });
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow([=] { return blocks::allocateAligned(size, std::size_t(alignment)); });
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull([=] { return blocks::allocateAligned(size, std::size_t(alignment)); });
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull([=] { return blocks::allocateAligned(size, std::size_t(alignment)); });
}

void operator delete(void* block) noexcept { blocks::release(block); }
void operator delete[](void* block) noexcept { blocks::release(block); }
// The sized forms ignore the size argument, as the header already holds it.
void operator delete(void* block, std::size_t) noexcept { blocks::release(block); }
void operator delete[](void* block, std::size_t) noexcept { blocks::release(block); }
// The nothrow forms are what the language calls when a constructor throws inside a nothrow new
// expression.
void operator delete(void* block, const std::nothrow_t&) noexcept { blocks::release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { blocks::release(block); }

// The alignment has to be passed on, because it tells how far before the block the raw memory
// starts.
void operator delete(void* block, std::align_val_t alignment) noexcept
{
    blocks::releaseAligned(block, std::size_t(alignment));
}
void operator delete[](void* block, std::align_val_t alignment) noexcept
{
    blocks::releaseAligned(block, std::size_t(alignment));
}
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
{
    blocks::releaseAligned(block, std::size_t(alignment));
}
void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept
{
    blocks::releaseAligned(block, std::size_t(alignment));
}
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    blocks::releaseAligned(block, std::size_t(alignment));
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    blocks::releaseAligned(block, std::size_t(alignment));
}

#endif  // !QEL_SANITIZED

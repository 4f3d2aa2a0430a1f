// The blocks of the program's global operator new and delete: every block is zero-filled,
// starts behind a header that keeps the requested size (16 bytes, or as wide as a larger
// alignment) and is counted in the global memory account. The operators themselves are
// replaced only outside sanitizer builds, which keep the sanitizer's allocator; the block
// functions are built everywhere, so that their tests run under the sanitizers too.
#pragma once

#include <cstddef>

namespace OSSWin32::GlobalAllocator {

// A zero-filled block of the size, 16-byte aligned; null when it cannot be had.
void* allocate(std::size_t size) noexcept;
// Gives back a block of allocate (null does nothing).
void release(void* block) noexcept;
// As allocate, aligned to the alignment (a power of two); alignments up to 16 are allocate's.
void* allocateAligned(std::size_t size, std::size_t alignment) noexcept;
// Gives back a block of allocateAligned with the same alignment.
void releaseAligned(void* block, std::size_t alignment) noexcept;

}  // namespace OSSWin32::GlobalAllocator

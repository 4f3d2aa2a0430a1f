// Large message buffers of the serial protocol kept for the next message: a fresh block of
// the global allocator is cleared, and a buffer that has just been written is still in the
// cache, so a big message costs one copy of its bytes and nothing more. A few buffers are kept
// process-wide (at most keptBytes together), each of at least smallest bytes; smaller strings
// take and give memory as any other.
#pragma once

#include <cstddef>
#include <string>

namespace SPDI::SpdBuffers {

constexpr std::size_t smallest = 64 * 1024;
constexpr std::size_t keptBytes = 4 * 1024 * 1024;

// An empty string with room for at least the bytes: a kept buffer when one is big enough.
std::string take(std::size_t capacity);
// Keeps the string's memory for a later take while there is room for it; else frees it. The
// string is taken either way: its memory never stays with the caller.
void give(std::string bytes);
// Frees every kept buffer (when the link that used them has gone).
void releaseKept();

}  // namespace SPDI::SpdBuffers

/*
 * Recycles large string buffers through one store guarded by a mutex. Its byte count is the sum of
 * the kept capacities, not of lengths, so take and give change it together with the list.
 */
#include "messaging/SPDI/SpdBuffers.h"

#include <mutex>
#include <utility>
#include <vector>

namespace SPDI::SpdBuffers {

namespace {

struct CKept {
    std::mutex lock;
    std::vector<std::string> buffers;
    std::size_t bytes = 0;
};

// Never destroyed: readers may give their bytes back while the program ends.
CKept& kept()
{
    static CKept* const store = new CKept;
    return *store;
}

}  // namespace

std::string take(std::size_t capacity)
{
    std::string bytes;
    if (capacity >= smallest) {
        CKept& store = kept();
        std::lock_guard<std::mutex> guard(store.lock);
        // Looks for the smallest buffer that fits: with 128 KiB and 1 MiB kept, a request for 100
        // KiB gets the first and leaves the big one.
        std::string* best = nullptr;
        for (std::string& buffer : store.buffers) {
            if (buffer.capacity() >= capacity && (best == nullptr || buffer.capacity() < best->capacity())) best = &buffer;
        }
        if (best != nullptr) {
            bytes.swap(*best);
            // The last buffer fills the gap, so nothing shifts; the test avoids moving it onto
            // itself.
            if (best != &store.buffers.back()) *best = std::move(store.buffers.back());
            store.buffers.pop_back();
            store.bytes -= bytes.capacity();
        }
    }
    bytes.reserve(capacity);
    return bytes;
}

void give(std::string buffer)
{
    const std::size_t capacity = buffer.capacity();
    if (capacity < smallest || capacity > keptBytes) return;
    buffer.clear();
    CKept& store = kept();
    std::lock_guard<std::mutex> guard(store.lock);
    // With 3.5 MiB kept, a buffer of 1 MiB would exceed the 4 MiB limit and is freed instead.
    if (store.bytes + capacity > keptBytes) return;
    store.bytes += capacity;
    store.buffers.push_back(std::move(buffer));
}

void releaseKept()
{
    // Outlives the inner block, so the memory is freed after the lock is released.
    std::vector<std::string> buffers;
    CKept& store = kept();
    {
        std::lock_guard<std::mutex> guard(store.lock);
        buffers.swap(store.buffers);
        store.bytes = 0;
    }
}

}  // namespace SPDI::SpdBuffers

// Pool allocation and counted-pointer copies beside the plain heap and std::shared_ptr.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "framework/MMU/CGenericRCPtr.h"
#include "framework/MMU/CPagedPool.h"
#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CUntypedMemPool.h"
#include "OSService.h"

namespace {

// Times the taking and returning of 64-byte blocks, on one thread or handed from one thread to
// another, and the copying of counted pointers. Pools and original pointers are function-local
// statics, so all threads of a run work on the same one and the four-thread figures include their
// contention.
constexpr std::uint32_t kBlockSize = 64;

MMU::CUntypedMemPool& sharedPool()
{
    // Runs before the static below is first initialised, which happens once even when several
    // benchmark threads arrive together.
    ensureOSService();
    static MMU::CUntypedMemPool pool(1000, kBlockSize, "benchPool");
    return pool;
}

MMU::CPagedPool& sharedPagedPool()
{
    static MMU::CPagedPool pool(kBlockSize);
    return pool;
}

template <class Pool>
void allocateAndFree(benchmark::State& state, Pool& pool)
{
    for (auto _ : state) {
        void* block = pool.allocate();
        benchmark::DoNotOptimize(block);
        pool.free(block);
    }
}

void BM_PoolAllocateFree(benchmark::State& state)
{
    allocateAndFree(state, sharedPool());
}
BENCHMARK(BM_PoolAllocateFree)->Threads(1)->Threads(4);

void BM_PagedPoolAllocateFree(benchmark::State& state)
{
    allocateAndFree(state, sharedPagedPool());
}
BENCHMARK(BM_PagedPoolAllocateFree)->Threads(1)->Threads(4);

// The benchmark thread takes blocks and hands them through a one-way ring of slots to a thread
// that gives them back, as a sender and its receiver do with messages.
template <class Take, class Give>
void handOver(benchmark::State& state, Take take, Give give)
{
    // A null slot is empty. Only the sender fills slots and only the receiver empties them, both
    // in ring order, so each keeps its own index: block 1025 goes into slot 0 again, once that has
    // been emptied.
    constexpr std::size_t kSlots = 1024;
    std::unique_ptr<std::atomic<void*>[]> slots(new std::atomic<void*>[kSlots]());
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (std::size_t next = 0;; next = (next + 1) % kSlots) {
            void* block = nullptr;
            // The acquire pairs with the sender's release store, so whatever was written to the
            // block before the hand-over is visible here.
            while ((block = slots[next].load(std::memory_order_acquire)) == nullptr) {
                if (done.load(std::memory_order_acquire)) return;
            }
            // Emptied before the block is given back, so the sender may refill the slot meanwhile.
            // Up to 1026 blocks can be out at once: 1024 in slots, one being returned and one
            // waiting for a slot.
            slots[next].store(nullptr, std::memory_order_release);
            give(block);
        }
    });
    std::size_t next = 0;
    for (auto _ : state) {
        void* block = take();
        while (slots[next].load(std::memory_order_relaxed) != nullptr) {
        }
        slots[next].store(block, std::memory_order_release);
        next = (next + 1) % kSlots;
    }
    // The slot before next was filled last and is emptied last, so null there means the ring is
    // empty; with next at 0 that is slot 1023. Setting done earlier could let the receiver leave
    // between two blocks.
    while (slots[(next + kSlots - 1) % kSlots].load(std::memory_order_acquire) != nullptr) {
    }
    done.store(true, std::memory_order_release);
    receiver.join();
    state.SetItemsProcessed(state.iterations());
}

void BM_PoolHandOver(benchmark::State& state)
{
    ensureOSService();
    static MMU::CUntypedMemPool pool(2000, kBlockSize, "handOverPool");
    handOver(state, [] { return pool.allocate(); }, [](void* block) { pool.free(block); });
}
BENCHMARK(BM_PoolHandOver)->UseRealTime();

void BM_NewDeleteHandOver(benchmark::State& state)
{
    handOver(state, [] { return static_cast<void*>(new char[kBlockSize]); },
             [](void* block) { delete[] static_cast<char*>(block); });
}
BENCHMARK(BM_NewDeleteHandOver)->UseRealTime();

void BM_NewDelete(benchmark::State& state)
{
    for (auto _ : state) {
        char* block = new char[kBlockSize];
        // Keeps the compiler from removing the unused new and delete pair.
        benchmark::DoNotOptimize(block);
        delete[] block;
    }
}
BENCHMARK(BM_NewDelete)->Threads(1)->Threads(4);

struct Payload {
    virtual ~Payload() = default;
    int value = 0;
};

// The count starts at 0, so an owner has to call addRef before release; the release that brings it
// back to 0 deletes the object.
class CountedPayload {
public:
    void addRef() { OSSI::IOSServiceMGR::incrementCounter(&m_count); }
    void release()
    {
        if (OSSI::IOSServiceMGR::decrementCounter(&m_count) == 0) delete this;
    }

private:
    std::uint16_t m_count = 0;
};

// Copies (and so releases) a pointer that all threads share the object of.
template <class Ptr>
void copyPointer(benchmark::State& state, const Ptr& origin)
{
    for (auto _ : state) {
        // Each round is one increment and one decrement. The origin keeps its own reference, so no
        // copy here is the last owner.
        Ptr copy(origin);
        benchmark::DoNotOptimize(copy.get());
    }
}

void BM_GenericRCPtrCopy(benchmark::State& state)
{
    ensureOSService();
    static const MMU::CGenericRCPtr<Payload> origin(new Payload);
    copyPointer(state, origin);
}
BENCHMARK(BM_GenericRCPtrCopy)->Threads(1)->Threads(4);

void BM_RcPtrCopy(benchmark::State& state)
{
    ensureOSService();
    static const MMU::CRcPtr<CountedPayload> origin(new CountedPayload);
    copyPointer(state, origin);
}
BENCHMARK(BM_RcPtrCopy)->Threads(1)->Threads(4);

void BM_SharedPtrCopy(benchmark::State& state)
{
    static const std::shared_ptr<Payload> origin = std::make_shared<Payload>();
    copyPointer(state, origin);
}
BENCHMARK(BM_SharedPtrCopy)->Threads(1)->Threads(4);

}  // namespace

// The UI framework's costs that the screens pay often: decoding a full-screen 480 x 272 PNG
// picture through a streamed provider, and making and freeing a small framework object through
// the small-object allocator beside the same object from the general heap.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/peg/PegPngConvert.h"
#include "ui/UIF/CUIFSmallObjectAllocator.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace {

std::vector<std::uint8_t> fullScreenPng()
{
    std::vector<COLORVAL> pixels(480 * 272);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = PegRGB(unsigned(i % 480) / 2, unsigned(i / 480), 128);
    std::vector<std::uint8_t> png;
    PegEncodePng(pixels.data(), 480, 272, 480, png);
    std::vector<std::uint8_t> stream = {'p', 'n', 'g'};
    stream.insert(stream.end(), png.begin(), png.end());
    return stream;
}

void DecodeFullScreenPng(benchmark::State& state)
{
    const std::vector<std::uint8_t> stream = fullScreenPng();
    auto* provider = new UIF::CUIFStreamedBitmapProvider;
    provider->addRef();
    for (auto _ : state) {
        if (!provider->initFromStream(stream.data(), std::int32_t(stream.size()))) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(provider->getBitmap());
    }
    provider->release();
}
BENCHMARK(DecodeFullScreenPng);

// 64 live blocks of 24 bytes, freed in creation order, as the screen builders do.
void SmallObjectAllocator(benchmark::State& state)
{
    UIF::CUIFSmallObjectAllocator allocator;
    void* blocks[64];
    for (auto _ : state) {
        for (void*& b : blocks) b = allocator.allocate(24);
        benchmark::DoNotOptimize(blocks);
        for (void* b : blocks) allocator.deallocate(b, 24);
    }
}
BENCHMARK(SmallObjectAllocator);

void GeneralHeap(benchmark::State& state)
{
    void* blocks[64];
    for (auto _ : state) {
        for (void*& b : blocks) b = ::operator new(24);
        benchmark::DoNotOptimize(blocks);
        for (void* b : blocks) ::operator delete(b);
    }
}
BENCHMARK(GeneralHeap);

}  // namespace

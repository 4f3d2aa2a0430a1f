// One sensor sample through the shipped speed calculation (CKMTCalculateRPM, CKMTRPMAverage of
// 4, CKMTSpeedHysteresisPercentage of 10 %, CKMTDetectFabricMoved of 5 samples), read from its
// stored form and called through the filter chain, beside the same arithmetic written out in
// plain code. The regulation takes one sample per sensor every 10 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "OSService.h"
#include "machine/ASL/SpeedFilters/SpeedFilterComposites.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"

namespace {

// The sizes in this text (4, 10, 5 and 0) and the order of its elements are repeated as literals
// in BM_SampleInPlainCode. Change both together, or the two timings no longer compare equal work.
constexpr const char* kChain =
    "<root>\n<CKMTFilterList ID=\"1\" VERSION=\"0\">\n<Filters>\n<Element v=\"CKMTCalculateRPM\">\n</Element>\n"
    "<Element v=\"CKMTRPMAverage\">\n<Size>4 </Size>\n</Element>\n"
    "<Element v=\"CKMTSpeedHysteresisPercentage\">\n<Percentage>10 </Percentage>\n</Element>\n"
    "<Element v=\"CKMTDetectFabricMoved\">\n<NrOfSamples>5 </NrOfSamples>\n<MinDistanceMM>0 </MinDistanceMM>\n</Element>\n"
    "</Filters>\n</CKMTFilterList>\n</root>\n";
// Millimetres per count, used for both axes.
constexpr float kResolution = 0.05F;
constexpr std::int32_t kStitchUm = 2540;

// The counts of one sample; they vary so that the hysteresis both holds and lets go.
std::int32_t countOf(std::uint32_t i)
{
    // 7 and 13 share no factor, so 13 samples in a row give each value from 0 to 12 once: 0, 7, 1,
    // 8, 2 and so on. Wrapping of the unsigned product still leaves the result in that range.
    return static_cast<std::int32_t>((i * 7) % 13);
}

void BM_SampleThroughTheFilterSet(benchmark::State& state)
{
    ensureOSService();
    auto chain = std::make_unique<ASL::CKMTFilterList>();
    const std::string text = kChain;
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXMLENV2ObjStreamer streamer(&reader);
    streamer.streamComplexType(*chain);
    // SkipWithError does not return. The lines up to the loop still run, and the loop then makes
    // no passes.
    if (streamer.getState() != 1) state.SkipWithError("the chain does not read");
    chain->reset(kResolution, kResolution);
    ASL::CSpeedCalculationData data;
    data.stitchLengthUm = kStitchUm;
    std::uint32_t i = 0;
    for (auto _ : state) {
        data.dx = countOf(i);
        data.dy = countOf(i + 5);
        ++i;
        chain->calculate(data);
        benchmark::DoNotOptimize(data.rpm);
        benchmark::DoNotOptimize(data.fabricMoved);
    }
}
BENCHMARK(BM_SampleThroughTheFilterSet);

void BM_SampleInPlainCode(benchmark::State& state)
{
    std::array<std::int32_t, 4> history{};
    std::size_t newest = 0;
    std::int32_t held = 0;
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
    std::int32_t countdown = 5;
    bool moved = true;
    std::int32_t rpm = 0;
    std::uint32_t i = 0;
    for (auto _ : state) {
        const std::int32_t dx = countOf(i);
        const std::int32_t dy = countOf(i + 5);
        ++i;
        const double mmX = dx * static_cast<double>(kResolution);
        const double mmY = dy * static_cast<double>(kResolution);
        // One sample per 10 ms is 6000 per minute, and 1000 turns mm into um. The first sample has
        // dx 0 and dy 9, so 0.45 mm gives 1062.
        rpm = static_cast<std::int32_t>(std::sqrt(mmX * mmX + mmY * mmY) * 6000.0 * 1000.0 / kStitchUm);
        // Steps backwards through 0, 3, 2, 1, so the oldest entry is overwritten. The zeros at the
        // start count in the average: the first one is 1062 / 4 = 265.
        newest = (newest + 3) % 4;
        history[newest] = rpm;
        std::uint32_t sum = 0;
        for (const std::int32_t value : history) sum += static_cast<std::uint32_t>(value);
        rpm = static_cast<std::int32_t>(sum / 4);
        // Truncates, so a held 265 gives a band of 26, and a held value below 10 gives none.
        const std::int64_t band = static_cast<std::int64_t>(held) * 10 / 100;
        if (held - band <= rpm && rpm <= held + band) rpm = held;
        else held = rpm;
        sumX += dx;
        sumY += dy;
        // Due on every fifth sample, with that sample already summed. The first five sum to 18 and
        // 37 counts, about 2.06 mm, which truncates to 2 and counts as moved. Between checks the
        // last answer stands.
        if (countdown <= 1) {
            const double x = sumX * static_cast<double>(kResolution);
            const double y = sumY * static_cast<double>(kResolution);
            moved = static_cast<std::int32_t>(std::sqrt(x * x + y * y)) > 0;
            sumX = sumY = 0;
            countdown = 5;
        } else {
            --countdown;
        }
        benchmark::DoNotOptimize(rpm);
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_SampleInPlainCode);

}  // namespace

// The thumbnail a catalog entry of a pattern gets, made inside the catalog's callback: the
// 80 x 60 drawing of a pattern of 400 stitches with its texts and its BMP encoding, beside the
// BMP encoding alone of the same pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/OSSWin32/COSServiceMGR.h"
#include "messaging/MSBI/CSewCombinationStitches.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CRwParamSet.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegThing.h"
#include "ui/UICSew/ISewCombinationPosition.h"
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace {

// Builds the zigzag pattern whose thumbnail is timed, against a run that only encodes a ready
// pixel buffer. The pattern is one segment of 400 stitches, alternating between -3000 and 3000 and
// advancing 250 each, 100000 in total. Kit provides the operating system services and the screen
// for the drawing benchmark; the encoding one does without it.
MMU::CRcPtrConst<MSBI::CSewPatternStitches> zigzagPattern()
{
    MMU::CRcPtr<MSBI::CSewSegmentStitches> segment(new MSBI::CSewSegmentStitches(0, 1));
    for (int i = 0; i < 400; ++i) segment->addStitch(MSBI::CSewStitch{0, 1, 0, 0, (i % 2) ? 3000 : -3000, 250});
    MMU::CRcPtr<MSBI::CSewPatternStitches> pattern(new MSBI::CSewPatternStitches(0, 1));
    pattern->setParamSet(std::make_shared<PARI::CRwParamSet>());
    pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(segment.get()));
    return MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern.get());
}

// Both settings are global, so a Kit has to outlive whatever draws. The destructor clears the
// screen pointer before the screen member itself is destroyed.
struct Kit {
    Kit()
    {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        PegThing::SetScreenPtr(&screen);
    }
    ~Kit()
    {
        PegThing::SetScreenPtr(nullptr);
        OSSI::IOSServiceMGR::deleteInstance();
    }
    L32Screen screen{PegRect(0, 0, 479, 271)};
};

void PatternThumbnail(benchmark::State& state)
{
    Kit kit;
    // Declared before the snapshot, which receives its address, so that it is destroyed after it.
    UICSew::CSewPositionRecord combination;
    MMU::CRcPtr<UICSew::CUICSewStitchSnapshotPattern> snapshot(new UICSew::CUICSewStitchSnapshotPattern(&combination, zigzagPattern()));
    for (auto _ : state) {
        // The thumbnail is let go at the end of each pass, so freeing it is part of the time.
        MMU::CRcPtr<PARI::CParameter> thumbnail = snapshot->createThumbnail(80, 60);
        if (thumbnail.isNull()) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(thumbnail.get());
    }
}
BENCHMARK(PatternThumbnail);

void PlainBmpOfTheSamePixels(benchmark::State& state)
{
    std::vector<COLORVAL> pixels(80 * 60, PegRGB(255, 255, 255));
    PegBitmap bitmap;
    bitmap.wWidth = 80;
    bitmap.wHeight = 60;
    // The bitmap only points into the vector, which must keep its size and stay alive while the
    // loop runs.
    bitmap.pStart = reinterpret_cast<std::uint8_t*>(pixels.data());
    for (auto _ : state) {
        std::int32_t length = 0;
        std::unique_ptr<std::uint8_t[]> stream = UIF::CUIFStreamedBitmapProvider::toBmpStream(&bitmap, length);
        benchmark::DoNotOptimize(stream.get());
    }
}
BENCHMARK(PlainBmpOfTheSamePixels);

}  // namespace

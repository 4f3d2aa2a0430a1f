// The foot-control test page of the service window as the engine builds it (its layout and
// looks without the pictures, over a stored pedal model): one change of the pedal position, as
// it comes every 10 ms while the pedal moves, redraws the bar alone ("redrawn_pixels", the
// pending area of one change); against it the redraw of the whole screen.
#include <benchmark/benchmark.h>

#include "HeadlessKit.h"
#include "OSService.h"
#include "ui/UICZorva/screens/ScreenContent.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"

namespace {

using namespace UICZorva::screens;

// Times two ways of redrawing one page that is described purely by constant tables. The looks and
// the nodes, wrapped in a single segment, are bound together in kFootPage, and each benchmark
// builds its own CScreenContent from that on its own kit. Both paint once before the timed loop,
// so the first drawing is not measured, and both release the content and drain the kit afterwards,
// while the kit still exists.
constexpr LookDef kFootLooks[] = {
    {"title", "s0: frame 2, fill (102,153,255), label '4d Foot Control' f5 (0,0,0) at C0/C0*"},
    {"symbol", "s0: frame 2, fill (255,255,0), label 'd' f5 (34,106,255) at L7/T0*"},
    {"key", "s0: frame 4; s2: frame 6, fill (0,255,255)"},
    {"footBar",
     "s0: frame 2, line (0,0,0), value f5 (0,0,0) at C0/C0*; "
     "s2: frame 2, fill (255,255,128) alpha 2, line (255,255,128) alpha 2, value f4 (0,0,0) at C0/C0"},
    {"kickBack",
     "s0: frame 2, fill (255,255,128), value f4 (0,0,0) at C0/C0; s2: frame 2, fill (0,255,0), value f4 (0,0,0) at C0/C0"},
};

// Only the bar carries a name among the page's children, because pedalOf() finds it by "bar";
// renaming it here leaves the benchmark without a pedal model.
constexpr Node kFootNodes[] = {
    {0, "page", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "", "panel", 18, 6, 444, 30, "look=title"},
    {1, "", "panel", 198, 48, 90, 58, "look=symbol"},
    {1, "", "button", 335, 222, 60, 44, "look=key"},
    {1, "bar", "barGraph", 18, 117, 441, 58, "model=local(pedal, value(0, 0, 1000)) look=footBar"},
    {1, "", "panel", 198, 184, 83, 58, "model=value(0, 0, 1) look=kickBack"},
    {1, "", "button", 402, 222, 60, 44, "look=key"},
};
constexpr Segment kFootSegments[] = {{kFootNodes}};
const Description kFootPage{"footControl", kFootSegments, kFootLooks};

class Kit : public HeadlessKit {
public:
    Kit() { ensureOSService(); }
};

// Answers null both when no widget is called "bar" and when its presentation model is of another
// type, so the caller has to check.
UIF::CUIFValueModel* pedalOf(CScreenContent& content)
{
    return content.find("bar") ? dynamic_cast<UIF::CUIFValueModel*>(content.find("bar")->getPresentationModel()) : nullptr;
}

void PedalChangeRedrawsTheBar(benchmark::State& state)
{
    Kit kit;
    CScreenContent content(kFootPage);
    if (!content.build(&kit.presentation, nullptr)) state.SkipWithError("not built");
    kit.paint();
    UIF::CUIFValueModel* pedal = pedalOf(content);
    // An error set before the loop makes the range-for run no passes, so a null pedal is not
    // dereferenced there.
    if (!pedal) state.SkipWithError("no pedal model");
    float position = 0.0f;
    double pixels = 0.0;
    for (auto _ : state) {
        // Every pass sets a value different from the last: 7, 14, up to 994, then 0 again, which
        // stays inside the model's 0 to 1000.
        position = position >= 990.0f ? 0.0f : position + 7.0f;
        pedal->setValue(position);
        // The area has to be read before the flush below; once it is non-zero, later passes skip
        // the reading.
        if (pixels == 0.0) {
            const PegRect& area = UIF::CUIFPendingArea::getArea();
            pixels = double(area.Width()) * double(area.Height());
        }
        UIF::CUIFPendingArea::flushInvalidArea();
    }
    state.counters["redrawn_pixels"] = pixels;
    content.release();
    kit.drain();
}
BENCHMARK(PedalChangeRedrawsTheBar)->Unit(benchmark::kMicrosecond);

void FullScreenRedrawOfThePage(benchmark::State& state)
{
    Kit kit;
    CScreenContent content(kFootPage);
    if (!content.build(&kit.presentation, nullptr)) state.SkipWithError("not built");
    kit.paint();
    for (auto _ : state) {
        kit.presentation.Invalidate(kit.presentation.mReal);
        kit.paint();
    }
    // A fixed figure, not a measured one: it must follow the page size in kFootNodes.
    state.counters["redrawn_pixels"] = 480.0 * 272.0;
    content.release();
    kit.drain();
}
BENCHMARK(FullScreenRedrawOfThePage)->Unit(benchmark::kMicrosecond);

}  // namespace

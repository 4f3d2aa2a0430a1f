// The screen engine against the same screen made by direct calls: building a description of
// 300 widgets (buttons and labelled panels in a grid, with looks) and painting it once, then
// taking it down; and 100 release-and-build cycles of a window's content, which must leave the
// small-object allocator and the heap where they were ("growth" counters, in blocks and bytes).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "HeadlessKit.h"
#include "OSService.h"
#include "framework/OSSI/CMemoryAccount.h"
#include "ui/UICZorva/screens/ScreenContent.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/IUIFFontProvider.h"

namespace {

using namespace UICZorva::screens;

// Times one grid of widgets made in two ways: CScreenContent builds it from the description of
// benchScreen(), and directScreen() makes it with explicit calls. Both are attached to the
// presentation of a Kit and painted inside the timed part, while taking them down is left out. The
// last benchmark times whole cycles including the release, and compares the memory counts before
// and after them. Sizes, texts and colours are written down twice, so a change to one form has to
// be made in the other as well.
constexpr int kColumns = 20;
constexpr int kRows = 15;

// These values recur in directScreen(): a key has frame 4 and fill 216, in s2 frame 6 and fill
// (240,192,64); a cell has frame 2, a white fill and a grey line. The argument of a look, such as
// 46 in key(46), takes the place of $1.
constexpr LookDef kBenchLooks[] = {
    {"grey", "s0: frame 1, fill (232,236,240)"},
    {"key", "s0: frame 4, fill (216,216,216), label '$1' f1 (0,0,0) at C0/C0; s2: frame 6, fill (240,192,64), label '$1' f1 (0,0,0) at C0/C0"},
    {"cell", "s0: frame 2, fill (255,255,255), line (128,128,128), label '$1' f1 (0,0,128) at C0/C0*"},
};

// The root and 299 widgets: a grid of alternating keys and cells.
const Description& benchScreen()
{
    // The nodes keep c_str() pointers into these strings. A deque leaves its elements in place
    // when it grows at the end; a vector would move them and leave pointers to short strings
    // dangling.
    static std::deque<std::string> texts;
    static std::vector<Node> nodes;
    static std::vector<Segment> segments;
    static const Description description = [] {
        nodes.push_back({0, "root", "panel", 0, 0, 480, 272, "look=grey"});
        // Starts at 1 because the root takes the place of number 0, which makes 300 nodes in all
        // and leaves the top left place of the grid empty.
        for (int i = 1; i < kColumns * kRows; ++i) {
            // For example, 47 is odd and becomes a cell in column 7, row 2, at x = 168, y = 36. A
            // width of 23 in a step of 24 leaves a gap of one pixel.
            const bool key = i % 2 == 0;
            texts.push_back(std::string("look=") + (key ? "key(" : "cell(") + std::to_string(i) + ")");
            nodes.push_back({1, "", key ? "button" : "panel", std::int16_t((i % kColumns) * 24), std::int16_t((i / kColumns) * 18), 23,
                             17, texts.back().c_str()});
        }
        // Added only after the loop, so that the segment covers all the nodes.
        segments.push_back({nodes});
        return Description{"bench", segments, kBenchLooks};
    }();
    return description;
}

// The same grid by hand.
UIF::CUIFWidget* directScreen()
{
    static std::deque<std::string> labels;
    // Filled on the first call only; later calls reuse the same strings, so just that first call
    // pays for making them.
    if (labels.empty()) {
        for (int i = 0; i < kColumns * kRows; ++i) labels.push_back(std::to_string(i));
    }
    auto* root = new UIF::CUIFPanel(0, 0, 480, 272, 0, 0);
    root->AddStatus(UIF::CUIFWidget::kStatusScreen);
    root->getAspect(0)->frameStyle() = 1;
    root->getAspect(0)->fillColor() = UIF::CUIFColor(232, 236, 240);
    const PegFont* font = UIF::IUIFFontProvider::getFont(1);
    for (int i = 1; i < kColumns * kRows; ++i) {
        const bool key = i % 2 == 0;
        const int x = (i % kColumns) * 24;
        const int y = (i / kColumns) * 18;
        UIF::CUIFWidget* w = key ? static_cast<UIF::CUIFWidget*>(new UIF::CUIFActionButton(x, y, 23, 17, 0, 0))
                                 : new UIF::CUIFPanel(x, y, 23, 17, 0, 0);
        auto* text = new UIF::CUIFSimpleTextProvider(labels[std::size_t(i)].c_str(), false);
        UIF::CUIFVisualAspect* a = w->getAspect(0);
        a->frameStyle() = key ? 4 : 2;
        a->fillColor() = key ? UIF::CUIFColor(216, 216, 216) : UIF::CUIFColor(255, 255, 255);
        if (!key) a->frameColor() = UIF::CUIFColor(128, 128, 128);
        // One text provider serves both aspects of a key, as the one argument of the look fills
        // both of its labels.
        a->labelText()->set(text, UIF::CUIFAlignment(1, 0, 1, 0, !key), UIF::CUIFColor(0, 0, key ? 0 : 128), font);
        if (key) {
            UIF::CUIFVisualAspect* s = w->getAspect(2);
            s->frameStyle() = 6;
            s->fillColor() = UIF::CUIFColor(240, 192, 64);
            s->labelText()->set(text, UIF::CUIFAlignment(1, 0, 1, 0, false), UIF::CUIFColor(0, 0, 0), font);
        }
        root->Add(w, true);
    }
    // The caller has to take the root out of the presentation and delete it.
    return root;
}

// The kit headless on a 480 x 272 screen, over the framework's OS service.
class Kit : public HeadlessKit {
public:
    Kit() { ensureOSService(); }
};

void BuildAndFirstPaint(benchmark::State& state)
{
    Kit kit;
    CScreenContent content(benchScreen());
    for (auto _ : state) {
        if (!content.build(&kit.presentation, nullptr)) state.SkipWithError("not built");
        kit.paint();
        // The clock stands still while the content is released and the kit drained, so only build
        // and paint count.
        state.PauseTiming();
        content.release();
        kit.drain();
        state.ResumeTiming();
    }
    state.counters["widgets"] = double(kColumns * kRows);
}
BENCHMARK(BuildAndFirstPaint)->Unit(benchmark::kMicrosecond);

void DirectCallsAndFirstPaint(benchmark::State& state)
{
    Kit kit;
    for (auto _ : state) {
        UIF::CUIFWidget* root = directScreen();
        kit.presentation.Add(root, true);
        kit.paint();
        state.PauseTiming();
        // Taken out before the delete, so that the presentation is not left with a pointer to a
        // dead widget.
        kit.presentation.Remove(root, false);
        delete root;
        kit.drain();
        state.ResumeTiming();
    }
    state.counters["widgets"] = double(kColumns * kRows);
}
BENCHMARK(DirectCallsAndFirstPaint)->Unit(benchmark::kMicrosecond);

// 100 cycles of a window's content: release, then build and paint again.
void HundredReleaseBuildCycles(benchmark::State& state)
{
    Kit kit;
    CScreenContent content(benchScreen());
    // One cycle runs ahead of the measurement, so that whatever the first use allocates and keeps
    // is already in the starting counts.
    content.build(&kit.presentation, nullptr);
    kit.paint();
    content.release();
    kit.drain();
    const std::size_t blocks = liveSmallObjects();
    const std::uint32_t heap = OSSI::CMemoryAccount::global().getTotal();
    for (auto _ : state) {
        for (int cycle = 0; cycle < 100; ++cycle) {
            content.build(&kit.presentation, nullptr);
            kit.paint();
            content.release();
            kit.drain();
        }
    }
    // Converted before subtracting, since the counts are unsigned: going from 12 blocks to 10
    // gives -2 and not a huge number.
    state.counters["growth_blocks"] = double(liveSmallObjects()) - double(blocks);
    state.counters["growth_bytes"] = double(OSSI::CMemoryAccount::global().getTotal()) - double(heap);
    // Only the block count decides about failure; the bytes are just reported.
    if (liveSmallObjects() != blocks) state.SkipWithError("the small-object allocator grew");
}
BENCHMARK(HundredReleaseBuildCycles)->Unit(benchmark::kMillisecond);

}  // namespace

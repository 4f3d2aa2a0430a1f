// The setup window's screen: building its whole tree (every page, the calculator and the stitch
// counter, the final wiring) and painting it once; 100 release-and-build cycles, which must
// leave the small-object allocator and the heap where they were ("growth" counters, in blocks
// and bytes); and the first showing of the calculator card on a built tree.
#include <benchmark/benchmark.h>

#include "DisplayThreadSystem.h"
#include "HeadlessKit.h"
#include "framework/OSSI/CMemoryAccount.h"
#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/screens/CUIWinSetup.h"
#include "ui/UIF/CUIFValueModel.h"

namespace {

using System = DisplayThreadSystem;
using Kit = HeadlessKit;

constexpr int kCalculatorCard = 4;

// The setup sub-application made and started on the display thread, its window shown by build.
class SetupApp {
public:
    SetupApp() : m_app(nullptr)
    {
        m_ok = m_app.create() && m_app.startOnThread(System::instance().owner.getThread());
    }
    bool ok() const { return m_ok && m_app.getWindow() != nullptr; }
    UICZorva::CUIWinSetup& window() { return *m_app.getWindow(); }

private:
    UICZorva::CUISubAppSetup m_app;
    bool m_ok = false;
};

void BuildAndFirstPaintOfTheSetupTree(benchmark::State& state)
{
    System::instance().ui->run([&] {
        Kit kit;
        SetupApp app;
        if (!app.ok()) {
            state.SkipWithError("no setup sub-application");
            return;
        }
        std::size_t widgets = 0;
        for (auto _ : state) {
            app.window().build(&kit.presentation);
            kit.paint();
            state.PauseTiming();
            widgets = app.window().getScreen().widgets.size();
            app.window().release();
            kit.drain();
            state.ResumeTiming();
        }
        if (widgets == 0) state.SkipWithError("not built");
        state.counters["widgets"] = double(widgets);
    });
}
BENCHMARK(BuildAndFirstPaintOfTheSetupTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void HundredReleaseBuildCyclesOfTheSetupTree(benchmark::State& state)
{
    System::instance().ui->run([&] {
        Kit kit;
        SetupApp app;
        if (!app.ok()) {
            state.SkipWithError("no setup sub-application");
            return;
        }
        app.window().build(&kit.presentation);
        kit.paint();
        app.window().release();
        kit.drain();
        const std::size_t blocks = liveSmallObjects();
        const std::uint32_t heap = OSSI::CMemoryAccount::global().getTotal();
        for (auto _ : state) {
            for (int cycle = 0; cycle < 100; ++cycle) {
                app.window().build(&kit.presentation);
                kit.paint();
                app.window().release();
                kit.drain();
            }
        }
        state.counters["growth_blocks"] = double(liveSmallObjects()) - double(blocks);
        state.counters["growth_bytes"] = double(OSSI::CMemoryAccount::global().getTotal()) - double(heap);
        if (liveSmallObjects() != blocks) state.SkipWithError("the small-object allocator grew");
    });
}
BENCHMARK(HundredReleaseBuildCyclesOfTheSetupTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the matrix to the calculator card of a built tree, painted.
void FirstShowOfTheCalculator(benchmark::State& state)
{
    System::instance().ui->run([&] {
        Kit kit;
        SetupApp app;
        if (!app.ok()) {
            state.SkipWithError("no setup sub-application");
            return;
        }
        UIF::CUIFValueModel* page = app.window().getModelValue();
        for (auto _ : state) {
            state.PauseTiming();
            app.window().build(&kit.presentation);
            page->setValue(0.0f);
            kit.paint();
            state.ResumeTiming();
            page->setValue(float(kCalculatorCard));
            kit.paint();
            state.PauseTiming();
            app.window().release();
            kit.drain();
            state.ResumeTiming();
        }
    });
}
BENCHMARK(FirstShowOfTheCalculator)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

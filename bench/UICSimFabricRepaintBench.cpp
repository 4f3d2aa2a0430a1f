// The simulator's fabric view: the repaint of its 219 x 97 view at the simulator window's scale
// of 4 with the full 800 stitches (a zigzag seam across the view) on a 978 x 900 screen, beside
// the plain fill of the same rectangle.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UICSim/CSimFabricObserver.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "TwoWorkerSystem.h"

namespace {

// Both benchmarks set up a TwoWorkerSystem and a Screen, then pass all drawing to worker B, so an
// iteration's time includes the hand-over to that thread. The repaint records its stitches once,
// before the timed loop, and redraws the same view each time. The plain fill draws straight
// through the presentation manager. The Peg classes reach the Screen through static pointers, so
// it must outlive every drawing job.
constexpr int kLeft = 370, kTop = 802, kWidth = 219, kHeight = 97;

struct Screen {
    Screen() : screen(PegRect(0, 0, 977, 899)), presentation(PegRect(0, 0, 977, 899))
    {
        PegThing::SetScreenPtr(&screen);
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
    }
    // The body runs before the members are destroyed, so the static pointers are cleared while
    // their objects still exist.
    ~Screen()
    {
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
        PegThing::DeleteDestroyed();
    }
    L32Screen screen;
    PegMessageQueue queue;
    PegPresentationManager presentation;
};

UIF::CUIFActionButton* newView(UIF::CUIFPresentationModel* model)
{
    auto* view = new UIF::CUIFActionButton(kLeft, kTop, kWidth, kHeight, model, 0, 0);
    view->setStep(4.0f);
    view->getAspect(0)->fillColor() = UIF::CUIFColor(70, 96, 150);
    return view;
}

void BM_FabricRepaint800Stitches(benchmark::State& state)
{
    TwoWorkerSystem system;
    Screen screen;
    UICSim::CSimFabricObserver* observer = nullptr;
    UIF::CUIFActionButton* view = nullptr;
    system.onB->run([&] {
        observer = new UICSim::CSimFabricObserver;
        UICSim::CSimFabricObserver::CFabric::CDrawer::setDarkStitches(false);
        UICSim::CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(false);
        // Stitches 0.25 forward and a zigzag of the needle, so that the seam crosses the view.
        double feed = 0.0;
        // The feed grows from 0.25 to 200 over the 800 passes, while the needle alternates between
        // +5 and -5.
        for (int i = 0; i < 800; ++i) {
            observer->onItemValue(2, 0.0);
            observer->onItemValue(0, feed += 0.25);
            observer->onItemValue(4, (i % 2 == 0 ? 1.0 : -1.0) * 5.0);
            observer->onItemValue(3, 1.0);
            observer->onItemValue(3, 0.3);
        }
        view = newView(observer->getModelFabric());
        screen.presentation.Add(view, false);
    });
    for (auto _ : state) {
        system.onB->run([&] {
            view->Invalidate();
            screen.presentation.Redraw(view->mReal);
        });
    }
    // Counts stitches, so this 800 must match the recording loop above.
    state.SetItemsProcessed(state.iterations() * 800);
    system.onB->run([&] {
        // The view goes before the observer whose model it was built on.
        delete view;
        screen.presentation.Execute();
        delete observer;
        // Both switches are static and outlast the observer, so they are turned on again here.
        UICSim::CSimFabricObserver::CFabric::CDrawer::setDarkStitches(true);
        UICSim::CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(true);
    });
}
// Real time is needed because the drawing runs on worker B, outside the benchmark thread's own CPU
// time.
BENCHMARK(BM_FabricRepaint800Stitches)->UseRealTime();

void BM_FabricRectanglePlainFill(benchmark::State& state)
{
    TwoWorkerSystem system;
    Screen screen;
    // Corners are inclusive: 370 + 219 - 1 = 588 and 802 + 97 - 1 = 898.
    const PegRect area(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1);
    const PegColor fabric(PegRGB(70, 96, 150), PegRGB(70, 96, 150), CF_FILL);
    for (auto _ : state) {
        system.onB->run([&] {
            screen.presentation.Invalidate(area);
            screen.presentation.BeginDraw();
            screen.presentation.Rectangle(area, fabric, 0);
            screen.presentation.EndDraw();
        });
    }
    // Four bytes a pixel, so 219 * 97 * 4 = 84972 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_FabricRectanglePlainFill)->UseRealTime();

}  // namespace

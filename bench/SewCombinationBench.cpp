// A full redraw of a combination of 70 patterns in the repeat preview (four copies), beside
// drawing the same point lists as plain lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "messaging/MSBI/CSewCombinationStitches.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "parameters/PARI/CRwParamSet.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegThing.h"
#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UIF/CUIFPanel.h"

#include "BenchFramework.h"
#include "BenchOwner.h"
#include "OnThread.h"

namespace {

// Compares the snapshot's own repeat drawing with bare line drawing of the points it collects.
// System sets up messaging, a window thread, a screen, and a snapshot with its panel; both
// benchmarks then draw on that thread through onWindow->run(). The second one asks the same
// snapshot for its mapping and stitch points, so both cover the same geometry. The hand-over to
// the window thread is timed in both, so it does not favour either.
constexpr int kPatterns = 70;

// Patterns of 20 zigzag stitches 3 mm wide, 250 micrometres apart.
MMU::CRcPtrConst<MSBI::CSewCombinationStitches> combination()
{
    MMU::CRcPtr<MSBI::CSewCombinationStitches> stitches(new MSBI::CSewCombinationStitches(0, 0));
    for (int p = 0; p < kPatterns; ++p) {
        MMU::CRcPtr<MSBI::CSewSegmentStitches> segment(new MSBI::CSewSegmentStitches(0, 1));
        // Even stitches go to -3000 and odd ones to 3000, and the 20 steps of 250 add up to 5000
        // micrometres for each pattern.
        for (int i = 0; i < 20; ++i) segment->addStitch(MSBI::CSewStitch{0, 1, 0, 0, (i % 2) ? 3000 : -3000, 250});
        MMU::CRcPtr<MSBI::CSewPatternStitches> pattern(new MSBI::CSewPatternStitches(std::uint16_t(p), 1));
        pattern->setParamSet(std::make_shared<PARI::CRwParamSet>());
        pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(segment.get()));
        stitches->addPattern(MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern.get()));
    }
    return MMU::CRcPtrConst<MSBI::CSewCombinationStitches>(stitches.get());
}

// The owner and the screen are members, so they exist before the constructor body uses them and
// outlast the clean-up in the destructor body.
class System : public BenchFramework {
public:
    System()
    {
        MSGI::IMsgChannel::startMessaging();
        THM::CThreadMgr::instance().registerThreadOwner(&owner);
        onWindow = new OnThread(owner.getThread());
        // The screen pointer is set before any widget is made, and the snapshot comes before the
        // panel, which takes it as an argument.
        onWindow->run([&] {
            PegThing::SetScreenPtr(&screen);
            snapshot = new UICSew::CUICSewStitchSnapshotCombination;
            snapshot->updateStitchData(combination(), true);
            panel = new UIF::CUIFPanel(0, 0, 480, 272, snapshot, 0, UICSew::CUICSewStitchSnapshot::STYLE_REPEAT_PREVIEW);
        });
    }
    ~System()
    {
        // Undoes the set-up in reverse on the window thread: the panel goes before the snapshot it
        // was given, and the screen pointer is cleared last. onWindow itself is deleted at the
        // very end, as this step still needs it.
        onWindow->run([&] {
            delete panel;
            delete snapshot;
            PegThing::SetScreenPtr(nullptr);
        });
        MSGI::IMsgChannel::resetMessaging();
        THM::CThreadMgr::instance().unregisterThreadOwner(&owner);
        delete onWindow;
    }

    BenchOwner owner{"WinThread"};
    OnThread* onWindow = nullptr;
    L32Screen screen{PegRect(0, 0, 479, 271)};
    UICSew::CUICSewStitchSnapshotCombination* snapshot = nullptr;
    UIF::CUIFPanel* panel = nullptr;
};

void RepeatPreviewOf70Patterns(benchmark::State& state)
{
    System system;
    for (auto _ : state) {
        system.onWindow->run([&] { system.snapshot->draw(system.panel); });
    }
}
BENCHMARK(RepeatPreviewOf70Patterns)->Unit(benchmark::kMillisecond);

void SamePointsAsPlainLines(benchmark::State& state)
{
    System system;
    std::vector<PegPoint> points;
    // Collecting and mapping the points happens once, outside the timed loop, so that only the
    // line drawing is measured. The lambda fills locals by reference, which the loop below then
    // reads.
    system.onWindow->run([&] {
        UICSew::CStitchMapping mapping;
        system.snapshot->computeMapping(system.panel, mapping);
        std::int32_t ex = 0, ey = 0;
        std::vector<UICSew::CUICSewStitchSnapshotPattern::CStitchPoint> list;
        // The last point of the last pattern serves as the offset from one copy to the next, so
        // this list must not be empty.
        system.snapshot->patternAtPosition(kPatterns - 1)->collectStitchPoints(0, true, list);
        ex = list.back().x;
        ey = list.back().y;
        for (int copy = 0; copy < 4; ++copy) {
            for (int p = 0; p < kPatterns; ++p) {
                system.snapshot->patternAtPosition(p)->collectStitchPoints(0, true, list);
                for (const auto& point : list) {
                    // Copy 0 stays in place and copy 3 moves by three times the offset. The shift
                    // is made in stitch coordinates, before toScreen() changes x and y in place.
                    std::int32_t x = point.x + copy * ex, y = point.y + copy * ey;
                    mapping.toScreen(x, y);
                    points.push_back(PegPoint{std::int16_t(x), std::int16_t(y)});
                }
            }
        }
    });
    for (auto _ : state) {
        system.onWindow->run([&] {
            system.panel->BeginDraw();
            // Starts at 1 because each line needs its predecessor: n points give n - 1 lines,
            // including those joining one pattern or copy to the next.
            for (std::size_t i = 1; i < points.size(); ++i) {
                system.panel->Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, PegRGB(50, 50, 50));
            }
            system.panel->EndDraw();
        });
    }
}
BENCHMARK(SamePointsAsPlainLines)->Unit(benchmark::kMillisecond);

}  // namespace

// The simulator's display under the emulator's reports: one emulator tick's reports (the ten
// signal-track items and the foot-control sensor) sent from the emulator's thread to the item
// models and tracks on the window thread: the time from the first report to the last model
// updated, and the reports still queued on the window thread when the tick's last one is sent;
// beside the same hand-off through a plain mutex/condition-variable queue of std::function. And
// the repaint of ten full, visible signal tracks (5000 samples each) on a 400 x 200 panel.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "platform/Registry.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UICSim/CUICSimModelPFEItem.h"
#include "ui/UICSim/CUICSimTrackMgr.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "BenchCounters.h"
#include "PlainQueue.h"
#include "TwoWorkerSystem.h"

namespace {

const char* const kReportedItems[] = {"Handwheel",    "CNSWheel",     "TTAMotorAxis",     "doNbcMagnet",    "NPXMotorAxis", "FFYMotorAxis",
                                      "FFXMotorAxis", "UFYMotorAxis", "doMainMotorBrake", "MainDriveSpeed", "FootControlSensor"};
constexpr int kReports = sizeof kReportedItems / sizeof kReportedItems[0];
// What follows each tick's reports on the window thread: ten tracks, three widgets on the pedal,
// a dial on the hand wheel, and the counter below.
constexpr int kPedalModels = 3;

// A registry store of the run's own, so that the tracks' visibility goes nowhere else.
struct ScratchRegistry {
    ScratchRegistry() : previous(host::currentUserRegistry().file())
    {
        // The track manager's repaint timer needs the message timers.
        MSGI::CTimerCBMgr::initialize();
        host::setRegistryFile(std::filesystem::temp_directory_path() / ("qel-bench-registry-" + std::to_string(::getpid())));
    }
    ~ScratchRegistry()
    {
        std::error_code ec;
        std::filesystem::remove(host::currentUserRegistry().file(), ec);
        host::setRegistryFile(previous);
    }
    std::filesystem::path previous;
};

// Counts the reports of every item once they are handled on the window thread; it observes the
// items last, so a count means the models before it have the value.
class HandledReports : public PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedReceiver {
public:
    HandledReports()
    {
        for (const char* item : kReportedItems) observeItem(item, true);
    }
    ~HandledReports() override { leaveAll(); }
    void receive(const PFEI::CMsgPFEItemValueChanged&) override
    {
        if (handled.fetch_add(1) + 1 == target.load()) handled.notify_one();
    }
    std::atomic<int> handled{0};
    std::atomic<int> target{0};
};

// The window thread "B" with the models, the emulator's thread "A" with the report sender.
struct WindowSystem : TwoWorkerSystem {
    WindowSystem()
    {
        onB->run([this] {
            tracks = new UICSim::CUICSimTrackMgr;
            for (int i = 0; i < kPedalModels; ++i) models.emplace_back(new UICSim::CUICSimModelPFEItem("FootControlSensor", 0));
            models.emplace_back(new UICSim::CUICSimModelPFEItem("Handwheel", 1));
            counter = new HandledReports;
        });
        onA->run([this] { sender = new PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedSender; });
    }
    ~WindowSystem()
    {
        onB->run([this] {
            delete counter;
            models.clear();
            tracks = nullptr;
        });
        onA->run([this] { delete sender; });
    }

    ScratchRegistry registry;
    MMU::CRcPtr<UICSim::CUICSimTrackMgr> tracks;
    std::vector<MMU::CRcPtr<UICSim::CUICSimModelPFEItem>> models;
    HandledReports* counter = nullptr;
    PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedSender* sender = nullptr;
};

void BM_EmulatorTickToItemModels(benchmark::State& state)
{
    WindowSystem system;
    int sent = 0;
    int deepest = 0;
    double depthSum = 0;
    for (auto _ : state) {
        const double value = (sent / kReports) % 1000 * 0.001;
        system.counter->target = sent + kReports;
        for (const char* item : kReportedItems) system.sender->send(std::string(item), value);
        sent += kReports;
        const int queued = sent - system.counter->handled.load();
        deepest = std::max(deepest, queued);
        depthSum += queued;
        waitFor(system.counter->handled, sent);
    }
    state.counters["queued_reports_mean"] = depthSum / double(state.iterations());
    state.counters["queued_reports_max"] = deepest;
    // Ten tracks, the pedal widgets, the dial and the counter.
    state.counters["deliveries_per_tick"] = 10 + kPedalModels + 1 + kReports;
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_EmulatorTickToItemModels)->UseRealTime();

// The same tick as jobs of a plain queue: each report stores its value in every model that
// follows the item and counts, as the receivers do.
void BM_EmulatorTickPlainQueue(benchmark::State& state)
{
    PlainQueue queue;
    std::atomic<int> handled{0};
    std::atomic<int> target{0};
    std::vector<double> values(kReports * 2, 0.0);
    int sent = 0;
    for (auto _ : state) {
        const double value = (sent / kReports) % 1000 * 0.001;
        target = sent + kReports;
        for (int i = 0; i < kReports; ++i) {
            queue.post([&, i, value] {
                values[std::size_t(i)] = value;
                values[std::size_t(i + kReports)] = value;
                if (handled.fetch_add(1) + 1 == target.load()) handled.notify_one();
            });
        }
        sent += kReports;
        waitFor(handled, sent);
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_EmulatorTickPlainQueue)->UseRealTime();

void BM_TenFullTracksRepaint(benchmark::State& state)
{
    TwoWorkerSystem system;
    ScratchRegistry registry;
    L32Screen screen(PegRect(0, 0, 399, 199));
    PegMessageQueue queue;
    PegPresentationManager presentation(PegRect(0, 0, 399, 199));
    PegThing::SetScreenPtr(&screen);
    PegThing::SetMessageQueuePtr(&queue);
    PegThing::SetPresentationManagerPtr(&presentation);
    MMU::CRcPtr<UICSim::CUICSimTrackMgr> tracks;
    UIF::CUIFPanel* panel = nullptr;
    system.onB->run([&] {
        tracks = new UICSim::CUICSimTrackMgr;
        for (std::size_t t = 0; t < tracks->getTrackCount(); ++t) {
            UICSim::CUICSimTrackMgr::CTrack* track = tracks->getTrack(t);
            if (!track->isTrackVisible()) tracks->setValue(float(t));
            // A sample every 10 ms, a square wave of 150 ms.
            for (std::uint32_t i = 0; i < UICSim::CUICSimTrackMgr::CTrack::kMaxSamples; ++i) {
                track->addSample((i / 15) % 2 == 0 ? 0.0 : 1.0, i * 10);
            }
        }
        panel = new UIF::CUIFPanel(0, 0, 400, 200, tracks.get(), 0, 0);
        auto* look = new UIF::CUIFVisualAspect(0);
        look->fillColor().setRGBValue(PegRGB(255, 255, 255));
        panel->setAspect(look);
        presentation.Add(panel, false);
    });
    for (auto _ : state) {
        system.onB->run([&] { presentation.Redraw(presentation.mReal); });
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(tracks->getTrackCount() * UICSim::CUICSimTrackMgr::CTrack::kMaxSamples));
    system.onB->run([&] {
        delete panel;
        presentation.Execute();
        tracks = nullptr;
    });
    PegThing::SetPresentationManagerPtr(nullptr);
    PegThing::SetMessageQueuePtr(nullptr);
    PegThing::SetScreenPtr(nullptr);
    PegThing::DeleteDestroyed();
}
BENCHMARK(BM_TenFullTracksRepaint)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

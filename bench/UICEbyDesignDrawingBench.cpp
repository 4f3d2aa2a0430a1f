// The embroidery combination of 100,000 stitches (20 stop layers) on a 480 x 272 panel: a full
// drawing of every stitch against the copy of the cached picture that a redraw at an unchanged
// view makes; and the start-stitch search from the first stitch of each of 50 stop layers, as
// the stop-layer selection runs it, over the same number of stitches; and the stitching reports
// of a stitch-out, each finding the stop layer of its stitch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "BenchFramework.h"
#include "BenchOwner.h"
#include "HeadlessKit.h"
#include "OnThread.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "support/InMemoryDesignEngine.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyViewMapping.h"

namespace {

using UICEby::CUICEbyCombinedDesign;

constexpr int kStitches = 100000;

MMU::CRcPtr<HGD::CHoop> noHoopData(std::uint16_t) { return {}; }

// The framework with a display thread "UI" and messaging, made once for the program and kept.
class System : public BenchFramework {
public:
    static System& instance()
    {
        static System* system = new System;
        return *system;
    }

    BenchOwner owner{"UI"};
    std::unique_ptr<OnThread> ui;

private:
    System()
    {
        THM::CThreadMgr::instance().registerThreadOwner(&owner);
        ui = std::make_unique<OnThread>(owner.getThread());
        MSGI::IMsgChannel::startMessaging();
        UICEby::CUICEbyModelHoop::setHoopLoader(&noHoopData);
    }
};

// The combination of one design of that many stop layers in hoop 0 (720 x 500, no hoop data),
// every stitch inside it, made and ended on the display thread.
class Combination {
public:
    explicit Combination(int layers) : m_system(System::instance())
    {
        m_system.ui->run([&] {
            engine = new testing_support::InMemoryDesignEngine;
            UEPI::IUepMGR::setInstance(engine);
            testing_support::MemoryDesign& design = engine->designs.add();
            const int perLayer = kStitches / layers;
            for (int l = 0; l < layers; ++l) {
                testing_support::MemoryStopLayer& layer = design.addLayer();
                layer.thread.red = static_cast<std::uint8_t>(40 + l * 9);
                layer.thread.green = 80;
                layer.thread.blue = 120;
                for (int i = 0; i < perLayer; ++i) layer.add(static_cast<float>((i * 37 + l * 11) % 700 + 10), static_cast<float>((i * 53) % 480 + 10));
            }
            hoop = new UICEby::CUICEbyModelHoop(m_system.owner.getThread());
            hoop->create();
            hoop->addRef();
            hoop->receiveHoopStatus(EBYI::CMsgEBYHoopStatus(13, 1, 0, 0, false, false));
            combined = new CUICEbyCombinedDesign;
            combined->addRef();
            combined->connect();
            combined->setHoop(hoop);
        });
    }
    ~Combination()
    {
        m_system.ui->run([&] {
            combined->setHoop(nullptr);
            combined->release();
            hoop->release();
            UEPI::IUepMGR::deleteInstance();
        });
    }
    void run(std::function<void()> action) { m_system.ui->run(std::move(action)); }

    testing_support::InMemoryDesignEngine* engine = nullptr;
    UICEby::CUICEbyModelHoop* hoop = nullptr;
    CUICEbyCombinedDesign* combined = nullptr;

private:
    System& m_system;
};

// The hoop fitted into the panel.
UICEby::CUICEbyViewMapping hoopView(const PegThing& panel)
{
    UICEby::CUICEbyViewMapping view;
    view.fit(0, 500, 720, 0, panel.mClient.wLeft, panel.mClient.wTop, panel.mClient.wRight, panel.mClient.wBottom, true);
    return view;
}

void DrawingOf100000Stitches(benchmark::State& state, bool cached)
{
    Combination combination(20);
    HeadlessKit kit;
    PegThing panel(PegRect(0, 0, 479, 271));
    const UICEby::CUICEbyViewMapping view = hoopView(panel);
    combination.run([&] {
        kit.screen.BeginDraw(&panel);
        combination.combined->draw(&panel, view, cached, false);
        kit.screen.EndDraw();
    });
    for (auto _ : state) {
        combination.run([&] {
            kit.screen.BeginDraw(&panel);
            combination.combined->draw(&panel, view, cached, false);
            kit.screen.EndDraw();
        });
    }
    state.counters["stitches"] = kStitches;
}

void FullDrawingOf100000Stitches(benchmark::State& state) { DrawingOf100000Stitches(state, false); }
void CachedCopyOf100000Stitches(benchmark::State& state) { DrawingOf100000Stitches(state, true); }

void StartStitchOfEach50StopLayers(benchmark::State& state)
{
    Combination combination(50);
    std::vector<std::int32_t> firsts;
    combination.run([&] {
        for (std::int32_t l = 0; l < 50; ++l) firsts.push_back(l * (kStitches / 50));
    });
    for (auto _ : state) {
        combination.run([&] {
            for (std::int32_t first : firsts) benchmark::DoNotOptimize(combination.combined->findStartStitch(first, true));
        });
    }
    state.counters["layers"] = 50;
}

// Stitching reports as the embroidery control takes them: the current stitch set for every
// 50th of the 100,000 stitches, which looks up its stop layer each time; beside it the same
// look-ups by a binary search over a table of the layers' first stitches.
constexpr std::int32_t kStatusStep = 50;

void StitchingStatusOver100000Stitches(benchmark::State& state)
{
    Combination combination(50);
    combination.run([&] { combination.combined->setStopLayerMode(true); });
    for (auto _ : state) {
        combination.run([&] {
            for (std::int32_t i = 0; i < kStitches; i += kStatusStep) combination.combined->setCurrentStitch(i);
        });
    }
    state.counters["reports"] = kStitches / kStatusStep;
}

void LayerTableSearchOver100000Stitches(benchmark::State& state)
{
    Combination combination(50);
    std::vector<std::int32_t> firsts;
    combination.run([&] {
        for (std::int32_t l = 0; l < combination.combined->getStopLayerCount(); ++l) firsts.push_back(combination.combined->getFirstStitchOfStopLayer(l));
    });
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kStitches; i += kStatusStep) {
            benchmark::DoNotOptimize(std::upper_bound(firsts.begin(), firsts.end(), i) - firsts.begin() - 1);
        }
    }
    state.counters["reports"] = kStitches / kStatusStep;
}

}  // namespace

BENCHMARK(StitchingStatusOver100000Stitches)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerTableSearchOver100000Stitches)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullDrawingOf100000Stitches)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedCopyOf100000Stitches)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartStitchOfEach50StopLayers)->Unit(benchmark::kMillisecond);

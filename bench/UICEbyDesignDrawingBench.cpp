// The embroidery combination of 100,000 stitches (20 stop layers) on a 480 x 272 panel: a full
// drawing of every stitch against the copy of the cached picture that a redraw at an unchanged
// view makes; and the start-stitch search from the first stitch of each of 50 stop layers, as
// the stop-layer selection runs it, over the same number of stitches; and the stitching reports
// of a stitch-out, each finding the stop layer of its stitch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "DisplayThreadSystem.h"
#include "HeadlessKit.h"
#include "support/InMemoryDesignEngine.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyDrawer.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyViewMapping.h"
#include "ui/UIF/CUIFPanel.h"

namespace {

using UICEby::CUICEbyCombinedDesign;

constexpr int kStitches = 100000;

MMU::CRcPtr<HGD::CHoop> noHoopData(std::uint16_t) { return {}; }

// The display thread's system, with hoops that have no data.
DisplayThreadSystem& displaySystem()
{
    static DisplayThreadSystem& system = []() -> DisplayThreadSystem& {
        UICEby::CUICEbyModelHoop::setHoopLoader(&noHoopData);
        return DisplayThreadSystem::instance();
    }();
    return system;
}

// The combination of one design of that many stop layers in hoop 0 (720 x 500, no hoop data),
// every stitch inside it, made and ended on the display thread.
class Combination {
public:
    explicit Combination(int layers) : m_system(displaySystem())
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
    DisplayThreadSystem& m_system;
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

void DragFrameOf100000Stitches(benchmark::State& state)
{
    Combination combination(20);
    HeadlessKit kit;
    UICEby::CUICEbyDrawer* drawer = nullptr;
    UIF::CUIFPanel* panel = nullptr;
    combination.run([&] {
        drawer = new UICEby::CUICEbyDrawer;
        drawer->create();
        drawer->setDesign(combination.combined);
        drawer->setHoop(combination.hoop);
        panel = new UIF::CUIFPanel(0, 0, 480, 272, drawer->getPresentationModel(), 0,
                                   UICEby::CUICEbyDrawer::kStyleHoop | UICEby::CUICEbyDrawer::kStyleUseCache);
    });
    std::int32_t dx = 1;
    for (auto _ : state) {
        combination.run([&] {
            drawer->moveDesign(panel, dx, 0);
            kit.screen.BeginDraw(panel);
            drawer->draw(panel);
            kit.screen.EndDraw();
        });
        dx = -dx;
    }
    combination.run([&] {
        delete panel;
        drawer->terminate();
        delete drawer;
    });
    state.counters["stitches"] = kStitches;
}

void BareConversionOf100000Stitches(benchmark::State& state)
{
    Combination combination(20);
    std::vector<std::pair<float, float>> points;
    combination.run([&] {
        for (const auto& design : combination.engine->designs.designs)
            for (const auto& layer : design->layers)
                for (const auto& c : layer->coords) points.emplace_back(c->x, c->y);
    });
    PegThing panel(PegRect(0, 0, 479, 271));
    const UICEby::CUICEbyViewMapping view = hoopView(panel);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& [fx, fy] : points) {
            std::int32_t x = static_cast<std::int32_t>(fx);
            std::int32_t y = static_cast<std::int32_t>(fy);
            view.toScreen(x, y);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["stitches"] = static_cast<double>(points.size());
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

BENCHMARK(DragFrameOf100000Stitches)->Unit(benchmark::kMillisecond);
BENCHMARK(BareConversionOf100000Stitches)->Unit(benchmark::kMicrosecond);
BENCHMARK(StitchingStatusOver100000Stitches)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerTableSearchOver100000Stitches)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullDrawingOf100000Stitches)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedCopyOf100000Stitches)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartStitchOfEach50StopLayers)->Unit(benchmark::kMillisecond);

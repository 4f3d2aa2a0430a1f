// Endless embroidery and the shaper on the display thread: the preview of a column of 80
// repeats of a 1,000-stitch design per paint (the combination drawn 80 times, its cached
// drawings cleared each row); and the shaper's recompute of 10 copies along a 2,000-point
// circle, which reads the shape file from "eby_shapes.zip" every time, against reading the
// shape file alone (what a cached outline would save).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "DisplayThreadSystem.h"
#include "HeadlessKit.h"
#include "interfaces/QuietManager.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "support/InMemoryDesignEngine.h"
#include "system/EXMI/IException.h"
#include "system/EXMI/IExmMGR.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICEby/CUICEbyEndlessEbyModels.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyShapeList.h"
#include "ui/UICEby/CUICEbyShaper.h"
#include "ui/UIF/CUIFPanel.h"

namespace {

// Number of segments; the outline written has one point more.
constexpr int kShapePoints = 2000;

// Gives an empty pointer for every hoop number, so no hoop data file is needed.
MMU::CRcPtr<HGD::CHoop> noHoopData(std::uint16_t) { return {}; }

// Never low on memory.
class PlentyExm : public TQuietMGR<EXMI::IExmMGR> {
public:
    bool isMemoryLow() override { return false; }
    // Reports success although nothing is kept, so a handler registered here is never called.
    bool registerHandler(EXMI::IExceptionHandler*) override { return true; }
    void registerFatalErrorListener(EXMI::IFatalErrorListener*) override {}
    bool unregisterHandler(EXMI::IExceptionHandler*) override { return true; }
    void unregisterFatalErrorListener(EXMI::IFatalErrorListener*) override {}
    void releaseHandler(EXMI::IExceptionHandler*) override {}
    // Takes ownership and deletes the exception. Nothing is thrown, so control goes back to the
    // caller, which carries on after the call.
    void throwException(EXMI::IException* exception) override { delete exception; }
};

// Made once and kept: it must outlive every shaper.
EXMI::IExmMGR* plenty()
{
    // Held by a plain pointer that is never deleted, so no destructor runs at program exit.
    static PlentyExm* exm = new PlentyExm;
    return exm;
}

// The display system with "eby_shapes.zip" (one circle) in its data root, hoops without data.
DisplayThreadSystem& shapesSystem()
{
    // The static makes the lambda run once, at the first Scene. The file, the archive and the
    // registration are then shared by the scenes that follow.
    static DisplayThreadSystem& system = []() -> DisplayThreadSystem& {
        UICEby::CUICEbyModelHoop::setHoopLoader(&noHoopData);
        DisplayThreadSystem& made = DisplayThreadSystem::instance();
        std::vector<std::pair<float, float>> circle;
        // Runs to kShapePoints inclusive: the last of the 2001 points is at a full turn and falls
        // on the first again, apart from rounding, which closes the circle of radius 300.
        for (int i = 0; i <= kShapePoints; ++i) {
            const double a = 2 * 3.14159265358979 * i / kShapePoints;
            circle.emplace_back(static_cast<float>(300 * std::cos(a)), static_cast<float>(300 * std::sin(a)));
        }
        std::string bytes;
        SERI::CBinaryBufferWriter writer(bytes);
        SERI::CObj2ByteStream out(&writer);
        testing_support::MemoryDesign::writeShape(out, circle);
        // Must come before bytes is put into the file below, so that nothing is left behind in the
        // writer.
        writer.flush();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before zip reads it.
        std::ofstream(made.root() / "circle.exp", std::ios::binary) << bytes;
        // Changing into the root first stores the entry as plain "circle.exp", the name
        // ShapeFileReadAlone asks for. This needs a shell and a zip command on the machine;
        // without them the benchmark aborts.
        const std::string zip = "cd '" + made.root().string() + "' && zip -q eby_shapes.zip circle.exp";
        if (std::system(zip.c_str()) != 0) std::abort();
        FSAWin32::CZipFileContainer::registerContainerType();
        return made;
    }();
    return system;
}

// The combination of one design of the stitches given in hoop 0 (720 x 500), on the display
// thread; the engine's capacity allows 80 repeats.
class Scene {
public:
    // The engine is installed as the one global instance, so only one Scene may exist at a time.
    // It is set before the combination is made and connected.
    explicit Scene(int stitches) : m_system(shapesSystem())
    {
        run([&] {
            engine = new testing_support::InMemoryDesignEngine;
            engine->maxStitches = 100000000;
            UEPI::IUepMGR::setInstance(engine);
            testing_support::MemoryDesign& design = engine->designs.add();
            testing_support::MemoryStopLayer& layer = design.addLayer();
            layer.thread.red = 30;
            layer.thread.blue = 150;
            // x stays within 100 to 159 and y within 100 to 103, a low, wide strip; stitch 1 lies
            // at (137, 101).
            for (int i = 0; i < stitches; ++i) layer.add(static_cast<float>(100 + (i * 37) % 60), static_cast<float>(100 + (i * 53) % 4));
            hoop = new UICEby::CUICEbyModelHoop(m_system.owner.getThread());
            hoop->create();
            // This reference and the one on the combination are given back in the destructor.
            hoop->addRef();
            hoop->receiveHoopStatus(EBYI::CMsgEBYHoopStatus(13, 1, 0, 0, false, false));
            combined = new UICEby::CUICEbyCombinedDesign;
            combined->addRef();
            combined->connect();
            combined->setHoop(hoop);
        });
    }
    // The combination lets go of the hoop before either is released, and the engine goes last,
    // after the objects that were built on it.
    ~Scene()
    {
        run([&] {
            combined->setHoop(nullptr);
            combined->release();
            hoop->release();
            UEPI::IUepMGR::deleteInstance();
        });
    }
    // Callers capture locals by reference and read results straight afterwards, so they count on
    // this returning only once the action has finished.
    void run(std::function<void()> action) { m_system.ui->run(std::move(action)); }
    OXF::OMThread* thread() const { return m_system.owner.getThread(); }

    testing_support::InMemoryDesignEngine* engine = nullptr;
    UICEby::CUICEbyModelHoop* hoop = nullptr;
    UICEby::CUICEbyCombinedDesign* combined = nullptr;

private:
    DisplayThreadSystem& m_system;
};

// Each pass times one whole paint, including the hand-over to the display thread and back.
void EndlessPreviewOf80Repeats(benchmark::State& state)
{
    Scene scene(1000);
    HeadlessKit kit;
    UICEby::CUICEbyEndlessEby* endless = nullptr;
    UIF::CUIFPanel* panel = nullptr;
    scene.run([&] {
        endless = new UICEby::CUICEbyEndlessEby(scene.combined, scene.hoop);
        endless->create();
        endless->getRepeatModel()->setValue(80);
        panel = new UIF::CUIFPanel(0, 0, 480, 272, endless->getFillHoopModel(), 0, 0);
    });
    for (auto _ : state) {
        scene.run([&] {
            kit.screen.BeginDraw(panel);
            endless->drawPreview(panel);
            kit.screen.EndDraw();
        });
    }
    // The panel was built on a model of endless, so it is deleted first.
    scene.run([&] {
        delete panel;
        delete endless;
    });
    state.counters["repeats"] = 80;
}

// The shaper on the scene, with a controller whose chart ends when the shaper lets it go.
struct Shaping {
    // The exception manager source is set before the shaper is made. The controller is started on
    // the scene's thread before the shaper gets it, and the shaper is started before its number of
    // copies is set to 10.
    explicit Shaping(Scene& scene)
    {
        UICEby::CUICEbyShaper::setExceptionManagerSource(&plenty);
        scene.run([&] {
            endless = new UICEby::CUICEbyEndlessEby(scene.combined, scene.hoop);
            auto* control = new UICEby::CUICEbyControl(scene.combined, scene.hoop, endless, scene.thread());
            control->create();
            control->startOnThread(nullptr);
            shaper = new UICEby::CUICEbyShaper(scene.combined, control);
            shaper->doAction(UICEby::CUICEbyShaper::kStart);
            shaper->getCopiesModel()->setValue(10);
            // Asked for already here; the controller stays in use until end() drops the shaper.
            control->terminateThing();
        });
    }
    // Must be called before the Scene goes out of scope, since no destructor does this work. The
    // shaper is discarded and its reference dropped on the display thread. Deleting endless is a
    // second run because the controller was given that pointer and has to finish first.
    void end(Scene& scene)
    {
        scene.run([&] {
            shaper->doAction(UICEby::CUICEbyShaper::kDiscard);
            shaper = nullptr;
        });
        // After the controller's chart has ended.
        scene.run([&] { delete endless; });
        // Taken back only when the shaper is gone.
        UICEby::CUICEbyShaper::setExceptionManagerSource(nullptr);
    }
    MMU::CRcPtr<UICEby::CUICEbyShaper> shaper;
    UICEby::CUICEbyEndlessEby* endless = nullptr;
};

void ShaperRecomputeOf10Copies(benchmark::State& state)
{
    Scene scene(100);
    Shaping shaping(scene);
    for (auto _ : state) {
        // Only this call and its thread hand-over are timed; the size of the outline is fetched
        // once after the loop.
        scene.run([&] { shaping.shaper->recompute(false); });
    }
    std::size_t points = 0;
    scene.run([&] { points = shaping.shaper->getOutline().size(); });
    state.counters["points"] = static_cast<double>(points);
    shaping.end(scene);
}

// The Scene is made for its display thread and for the archive that shapesSystem() writes; its
// stitches are not used.
void ShapeFileReadAlone(benchmark::State& state)
{
    Scene scene(100);
    for (auto _ : state) {
        scene.run([&] {
            testing_support::MemoryDesign shape(0);
            // The archive stands before the bar and the entry after it. Input and design are new
            // in each pass, so the file is opened and parsed anew, and read() runs only if the
            // opening succeeded.
            SERI::CTextFileInput in("eby_shapes.zip|circle.exp", std::string(), 3, 0);
            benchmark::DoNotOptimize(in.isOK() && shape.read(in));
        });
    }
}

}  // namespace

BENCHMARK(EndlessPreviewOf80Repeats)->Unit(benchmark::kMillisecond);
// Shares its unit with ShapeFileReadAlone, so the two times can be set directly against each
// other.
BENCHMARK(ShaperRecomputeOf10Copies)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeFileReadAlone)->Unit(benchmark::kMillisecond);

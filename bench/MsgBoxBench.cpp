// The message box's screen: building the whole tree of a number-entry box (all its pages) and
// painting it once, against painting the same tree already built; the same for a text-input
// box (type 5, its four keyboards) on a string parameter "abc"; and 1,000 boxes one after the
// other, which must leave the small-object allocator and the heap where they were ("growth"
// counters, in blocks and bytes).
#include <benchmark/benchmark.h>

#include <memory>

#include "HeadlessKit.h"
#include "DisplayThreadSystem.h"
#include "framework/OSSI/CMemoryAccount.h"
#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICZorva/CUIWinMsgBox.h"
#include "ui/UIF/CUIFDialog.h"

namespace {

using UICZorva::CUIWinMsgBox;

// Boxes receive their close requests on the display thread.
using System = DisplayThreadSystem;

// The kit headless on a 480 x 272 screen.
using Kit = HeadlessKit;

// A string parameter holding "abc", for the text-input box.
MMU::CRcPtr<PARI::CParameter> textParameter()
{
    for (std::int32_t id = 1; id < 800; ++id) {
        if (PARI::CParamInfo::exists(id) && PARI::CParamInfo::getType(id) == PARI::CVariant::String) {
            return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(std::string("abc"))));
        }
    }
    return {};
}

// One box's tree built, put in its dialog on the display, painted, and taken down again.
class OneBox {
public:
    explicit OneBox(Kit& kit) : m_kit(kit), m_box(6, "Enter the PIN", nullptr) {}
    OneBox(Kit& kit, std::int32_t type, const char* text, PARI::CParameter* parameter) : m_kit(kit), m_box(type, text, parameter) {}
    bool build()
    {
        PegThing* root = m_box.createContent();
        if (root == nullptr) return false;
        m_dialog = new UIF::CUIFDialog(root);
        m_dialog->showIn(&m_kit.presentation);
        return true;
    }
    void takeDown()
    {
        m_kit.presentation.Remove(m_dialog, false);
        delete m_dialog;
        m_dialog = nullptr;
        m_kit.drain();
    }
    std::size_t widgets() const { return m_box.getBuilt().widgets.size(); }

private:
    Kit& m_kit;
    CUIWinMsgBox m_box;
    UIF::CUIFDialog* m_dialog = nullptr;
};

// The number box (type 6, a PIN entry) and the text box (type 5 on a string parameter).
struct BoxKind {
    std::int32_t type;
    const char* text;
    bool onTextParameter;
};
constexpr BoxKind kNumberBox{6, "Enter the PIN", false};
constexpr BoxKind kTextBox{5, "Name", true};

MMU::CRcPtr<PARI::CParameter> parameterFor(benchmark::State& state, const BoxKind& kind)
{
    if (!kind.onTextParameter) return MMU::CRcPtr<PARI::CParameter>();
    MMU::CRcPtr<PARI::CParameter> parameter = textParameter();
    if (parameter.isNull()) state.SkipWithError("no string parameter");
    return parameter;
}

void buildAndFirstPaint(benchmark::State& state, const BoxKind& kind)
{
    System::instance().ui->run([&] {
        Kit kit;
        MMU::CRcPtr<PARI::CParameter> parameter = parameterFor(state, kind);
        std::size_t widgets = 0;
        for (auto _ : state) {
            OneBox box(kit, kind.type, kind.text, parameter.get());
            if (!box.build()) state.SkipWithError("not built");
            kit.paint();
            state.PauseTiming();
            widgets = box.widgets();
            box.takeDown();
            state.ResumeTiming();
        }
        state.counters["widgets"] = double(widgets);
    });
}

void paintOfBuilt(benchmark::State& state, const BoxKind& kind)
{
    System::instance().ui->run([&] {
        Kit kit;
        MMU::CRcPtr<PARI::CParameter> parameter = parameterFor(state, kind);
        OneBox box(kit, kind.type, kind.text, parameter.get());
        if (!box.build()) state.SkipWithError("not built");
        kit.paint();
        for (auto _ : state) kit.paint();
        box.takeDown();
    });
}

void BuildAndFirstPaintOfANumberBox(benchmark::State& state) { buildAndFirstPaint(state, kNumberBox); }
BENCHMARK(BuildAndFirstPaintOfANumberBox)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PaintOfABuiltNumberBox(benchmark::State& state) { paintOfBuilt(state, kNumberBox); }
BENCHMARK(PaintOfABuiltNumberBox)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BuildAndFirstPaintOfATextBox(benchmark::State& state) { buildAndFirstPaint(state, kTextBox); }
BENCHMARK(BuildAndFirstPaintOfATextBox)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PaintOfABuiltTextBox(benchmark::State& state) { paintOfBuilt(state, kTextBox); }
BENCHMARK(PaintOfABuiltTextBox)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ThousandBoxes(benchmark::State& state)
{
    System::instance().ui->run([&] {
        Kit kit;
        {
            OneBox first(kit);
            first.build();
            kit.paint();
            first.takeDown();
        }
        const std::size_t blocks = liveSmallObjects();
        const std::uint32_t heap = OSSI::CMemoryAccount::global().getTotal();
        for (auto _ : state) {
            for (int n = 0; n < 1000; ++n) {
                OneBox box(kit);
                box.build();
                kit.paint();
                box.takeDown();
            }
        }
        state.counters["growth_blocks"] = double(liveSmallObjects()) - double(blocks);
        state.counters["growth_bytes"] = double(OSSI::CMemoryAccount::global().getTotal()) - double(heap);
        if (liveSmallObjects() != blocks) state.SkipWithError("the small-object allocator grew");
    });
}
BENCHMARK(ThousandBoxes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

// The search of a pattern number over the four numbered stitch devices (Practical, Buttonhole,
// Quilt, Decorative) of 500 entries each, as the sewing control runs it for a number typed or
// sent, beside a plain map look-up of the same numbers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "framework/OXF/OMThread.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "ui/UICSew/CSewStitchDevices.h"
#include "ui/UICSew/CUICSewControl.h"

#include "BenchFramework.h"

namespace {

constexpr int kEntries = 500;
constexpr const char* kDevices[] = {"Practical", "Buttonhole", "Quilt", "Decorative"};

// Entries numbered device * 1000 + 1 ... device * 1000 + 500.
std::string indexOf(int device)
{
    std::string text;
    for (int i = 1; i <= kEntries; ++i) {
        text += "entry p" + std::to_string(i) + ".txt 43=" + std::to_string(device * 1000 + i) + " 116=true\n";
    }
    return text;
}

class System : public BenchFramework {
public:
    System()
    {
        manager = new SDD::CDeviceMGR;
        SDDI::IDeviceMGR::setInstance(manager);
        thread = new OXF::OMThread("Devices");
        thread->start();
        for (int d = 0; d < 4; ++d) {
            devices[d] = new UICSew::CSewStitchDevice(kDevices[d], std::string("SEW/") + kDevices[d],
                                                       std::filesystem::temp_directory_path(), thread);
            devices[d]->addRef();
            devices[d]->loadIndex(indexOf(d + 1));
            manager->registerDevice(devices[d]);
        }
    }
    ~System()
    {
        for (auto* device : devices) {
            manager->unregisterDevice(device);
            device->release();
        }
        SDDI::IDeviceMGR::deleteInstance();
    }

    SDD::CDeviceMGR* manager = nullptr;
    OXF::OMThread* thread = nullptr;
    UICSew::CSewStitchDevice* devices[4] = {};
};

// The number sought: the last entry of the last device, the search's longest way.
constexpr std::int32_t kSought = 4 * 1000 + kEntries;

void NumberOverFourDevices(benchmark::State& state)
{
    System system;
    const MMU::CRcPtr<PARI::CParameter> key(new PARI::CParameter(43, new PARI::CVariant(kSought)));
    // The last device searched is Decorative, the category 2.
    if (UICSew::CUICSewControl::categoryHolding(key.get()) != 2) {
        state.SkipWithError("the number is not found in Decorative");
        return;
    }
    for (auto _ : state) {
        const std::int32_t category = UICSew::CUICSewControl::categoryHolding(key.get());
        benchmark::DoNotOptimize(category);
    }
}
BENCHMARK(NumberOverFourDevices)->Unit(benchmark::kMicrosecond);

void PlainMapLookUp(benchmark::State& state)
{
    std::map<std::int32_t, std::int32_t> numbers;
    for (int d = 1; d <= 4; ++d) {
        for (int i = 1; i <= kEntries; ++i) numbers[d * 1000 + i] = d;
    }
    for (auto _ : state) {
        const auto it = numbers.find(kSought);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(PlainMapLookUp);

}  // namespace

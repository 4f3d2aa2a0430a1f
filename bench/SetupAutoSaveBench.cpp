// The display's auto save while the machine publishes its time counters (468 to 470) every
// second: one minute of announcements from the machine's thread "A" to the auto-save models on
// the window thread "B", with the setup window's model beside the main application's (setup
// shown) or the main one alone (setup closed), and optionally one setting changed in that
// minute. Time: handling the minute's announcements; counter "saves_per_minute": the save
// requests that followed, counted after a quiet second and a half.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>

#include "messaging/MSGI/CTimerCBMgr.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UICUtil/CUIModelAutoSaveParams.h"
#include "TwoWorkerSystem.h"

namespace {

constexpr std::int32_t kSecuringStitches = 579;

class SaveCounter : public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    SaveCounter() { subscribe(); }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++saves; }
    std::atomic<int> saves{0};
};

PARI::CParameter* longParameter(std::int32_t id, std::int32_t value)
{
    return new PARI::CParameter(id, new PARI::CVariant(value), new PARI::CVariant(std::int32_t(0)),
                                new PARI::CVariant(std::numeric_limits<std::int32_t>::max()));
}

void BM_SetupAutoSaveMinute(benchmark::State& state)
{
    const bool setupShown = state.range(0) != 0;
    const bool oneSetting = state.range(1) != 0;
    TwoWorkerSystem system;
    // The models' quiet-second timers are message timers.
    MSGI::CTimerCBMgr::initialize();
    std::unique_ptr<SaveCounter> counter;
    std::unique_ptr<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender> machine;
    MMU::CRcPtr<UICUtil::CUIModelAutoSaveParams> mainModel;
    MMU::CRcPtr<UICUtil::CUIModelAutoSaveParams> setupModel;
    system.onA->run([&] {
        counter = std::make_unique<SaveCounter>();
        machine = std::make_unique<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>();
    });
    system.onB->run([&] {
        mainModel = new UICUtil::CUIModelAutoSaveParams;
        if (setupShown) setupModel = new UICUtil::CUIModelAutoSaveParams;
    });
    std::int32_t tick = 0;
    int saves = 0;
    for (auto _ : state) {
        const int before = counter->saves;
        for (int second = 0; second < 60; ++second) {
            ++tick;
            for (std::int32_t id : {468, 469, 470}) {
                MMU::CRcPtr<PARI::CParameter> counterValue(longParameter(id, tick));
                machine->send(counterValue);
            }
            if (oneSetting && second == 30) {
                MMU::CRcPtr<PARI::CParameter> setting(longParameter(kSecuringStitches, 4 + tick % 2));
                machine->send(setting);
            }
        }
        // Every announcement handled.
        system.onB->run([] {});
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        system.onA->run([] {});
        saves += counter->saves - before;
        state.ResumeTiming();
    }
    state.counters["saves_per_minute"] = double(saves) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * 180);
    system.onB->run([&] {
        setupModel = nullptr;
        mainModel = nullptr;
    });
    system.onA->run([&] {
        machine.reset();
        counter.reset();
    });
    PARI::CMsgPARParameterChanged::resetLastParameters();
}

}  // namespace

// {setup shown, one setting changed in the minute}
BENCHMARK(BM_SetupAutoSaveMinute)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Iterations(3)->Unit(benchmark::kMicrosecond);

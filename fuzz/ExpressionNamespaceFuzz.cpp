// libFuzzer target of the emulator's expression namespace beyond its XML: any text is read as
// a namespace file on the emulator's thread and, when it loads, made a network (names, bindings
// of attributes and references, connections with their cycle and chain checks, first values,
// I/O points, operating items). Then every input takes a new value, every expression is read,
// and the emulator's time goes on for a second of ticks, before the namespace is let go with
// its points.
#include <atomic>
#include <cstdint>
#include <string>

#include "ServiceFuzz.h"
#include "emulator/PFE/CEmulatorClock.h"
#include "emulator/PFE/CExpression.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "support/StepOutcome.h"

namespace {

std::atomic<std::int64_t> g_now{0};

struct Fixture {
    Fixture()
    {
        IOPMgr::CIOPointMGR::create();
        PFE::CEmulatorClock::setSource([] { return g_now.load(); });
        pfe.run([&] { ticker = new PFE::CMsgPFETick::CMsgPFETickSender; });
    }
    fuzzing::OnThread pfe{fuzzing::startedThread("PFE", 15)};
    PFE::CMsgPFETick::CMsgPFETickSender* ticker = nullptr;
    testing_support::StepOutcome outcome;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture* fixture = new Fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PFE::CExpressionNamespace* space = nullptr;
    bool loaded = false;
    fixture->pfe.run([&] {
        space = new PFE::CExpressionNamespace;
        loaded = space->loadText(text, "fuzz.xml") && space->initialize();
        if (!loaded) return;
        space->initializeItems(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&fixture->outcome)));
        double sum = 0;
        for (const auto& [key, expression] : space->getExpressions()) {
            if (auto* input = dynamic_cast<PFE::CInputExpression*>(expression)) input->setValue(input->getValue() + 1.5);
            sum += expression->getValue();
        }
        (void)sum;
    });
    if (loaded) {
        for (int tick = 0; tick < 100; ++tick) {
            g_now += 10000;
            fixture->pfe.run([&] { fixture->ticker->send(); });
        }
    }
    fixture->pfe.run([&] { delete space; });
    fuzzing::clearDataRoot();
    return 0;
}

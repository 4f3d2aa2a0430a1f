// One machine write propagating through a generated expression network of 500 expressions (an
// input, a chain of 165 arithmetic blocks, each reading the one before through a reference and
// a constant of its own, and a selector at the end), beside the same arithmetic as plain C++
// calls (the same operations in the same order on the same constants, read from memory as the
// network reads its constants; the result of a run's last write is checked against them); and
// the cost of a write while two writer threads each drive a chain of their own through the one
// expression lock.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CInputExpression.h"
#include "framework/THMI/IThreadOwner.h"
#include "platform/Registry.h"
#include "BenchFramework.h"
#include "OnThread.h"

namespace {

// 1 input + 165 x (block, reference, constant) + (selector, constant, reference, constant).
constexpr int kBlocks = 165;
constexpr int kExpressions = 1 + 3 * kBlocks + 4;

// Block i multiplies by its constant when i is even, else adds it.
constexpr double constantOf(int i)
{
    return i % 2 == 0 ? 1.0001 : 0.5;
}

// The constants of the blocks 1 to kBlocks, at their numbers.
const std::array<double, kBlocks + 1> kConstants = [] {
    std::array<double, kBlocks + 1> constants{};
    for (int i = 1; i <= kBlocks; ++i) constants[i] = constantOf(i);
    return constants;
}();

std::string attribute(const std::string& key, const std::string& type, const std::string& value)
{
    return "<e><Key>" + key + "</Key><Value v=\"Attribute\"><Type>" + type + "</Type><Value>" + value + "</Value></Value></e>";
}

std::string expression(const std::string& key, const std::string& type, const std::string& attributes, const std::string& nested)
{
    return "<e><Key>" + key + "</Key><Value v=\"" + type + "\"><Attributes>" + attributes + "</Attributes><Expressions>" + nested +
           "</Expressions></Value></e>\n";
}

// A chain named prefix0 (the input) to prefix<kBlocks>.
std::string chain(const std::string& prefix)
{
    std::string text = expression(prefix + "0", "FloatingInputItem",
                                  attribute("InitialValue", "Float", "0") + attribute("ItemId", "String", prefix), "");
    for (int i = 1; i <= kBlocks; ++i) {
        const bool multiply = i % 2 == 0;
        const std::string reference = expression(multiply ? "FactorA" : "SummandA", "ExpressionReference",
                                                 attribute("ReferencedExpression", "Reference", prefix + std::to_string(i - 1)), "");
        const std::string constant = expression(multiply ? "FactorB" : "SummandB", "ConstantExpression",
                                                attribute("Value", "Float", std::to_string(constantOf(i))), "");
        text += expression(prefix + std::to_string(i), multiply ? "Multiplication" : "Addition", "", reference + constant);
    }
    const std::string select =
        expression("Condition", "ConstantExpression", attribute("Value", "Float", "1"), "") +
        expression("TrueValue", "ExpressionReference", attribute("ReferencedExpression", "Reference", prefix + std::to_string(kBlocks)), "") +
        expression("FalseValue", "ConstantExpression", attribute("Value", "Float", "0"), "");
    return text + expression(prefix + "End", "Condition", "", select);
}

class Owner : public THMI::IThreadOwner {
public:
    std::string getName() const override { return "PFE"; }
    std::uint32_t getPriority() const override { return 15; }
};

// The framework, an emulator thread and the two chains "a" and "b", loaded there.
class System : public BenchFramework {
public:
    System()
    {
        host::setRegistryFile(std::filesystem::temp_directory_path() / ("qel-bench-registry-" + std::to_string(::getpid())));
        THM::CThreadMgr::instance().registerThreadOwner(&owner);
        onEmulator = std::make_unique<OnThread>(owner.getThread());
        onEmulator->run([this] {
            space = std::make_unique<PFE::CExpressionNamespace>();
            const std::string text = "<root><ExpressionNamespace ID=\"1\" VERSION=\"0\"><Expressions>\n" + chain("a") + chain("b") +
                                     "</Expressions></ExpressionNamespace></root>";
            loaded = space->loadText(text, "bench") && space->initialize();
        });
    }
    ~System()
    {
        onEmulator->run([this] { space.reset(); });
        onEmulator.reset();
        THM::CThreadMgr::instance().unregisterThreadOwner(&owner);
        std::error_code ec;
        std::filesystem::remove(host::currentUserRegistry().file(), ec);
    }

    PFE::CInputExpression& input(const char* prefix)
    {
        return dynamic_cast<PFE::CInputExpression&>(*space->getExpressions().at(std::string(prefix) + "0"));
    }
    PFE::CExpression& last(const char* prefix) { return *space->getExpressions().at(std::string(prefix) + "End"); }

    Owner owner;
    std::unique_ptr<OnThread> onEmulator;
    std::unique_ptr<PFE::CExpressionNamespace> space;
    bool loaded = false;
};

System& system()
{
    static System* held = new System;  // shared by the threads of a run; lives to the end
    return *held;
}

[[gnu::noinline]] double add(double a, double b)
{
    return a + b;
}
[[gnu::noinline]] double multiply(double a, double b)
{
    return a * b;
}
[[gnu::noinline]] double select(double condition, double whenTrue, double whenFalse)
{
    return condition != 0.0 ? whenTrue : whenFalse;
}

// The chain as plain calls: the input x through the blocks, then the selector.
double plainChain(double x)
{
    double (*const steps[2])(double, double) = {&multiply, &add};
    double v = x;
    for (int i = 1; i <= kBlocks; ++i) v = steps[i % 2](v, kConstants[i]);
    return select(1.0, v, 0.0);
}

void BM_NetworkWrite(benchmark::State& state)
{
    System& s = system();
    if (!s.loaded) {
        state.SkipWithError("the network was refused");
        return;
    }
    const char* prefix = state.thread_index() == 0 ? "a" : "b";
    PFE::CInputExpression& input = s.input(prefix);
    // Found before the loop, as a machine package holds its point.
    const PFE::CExpression& last = s.last(prefix);
    double x = 0.0;
    for (auto _ : state) {
        input.setValue(x += 1.0);
        benchmark::DoNotOptimize(last.peekValue());
    }
    if (last.peekValue() != plainChain(x)) state.SkipWithError("the network's result differs from the plain calls'");
    state.SetItemsProcessed(state.iterations());
    state.counters["expressions"] = benchmark::Counter(kExpressions, benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_NetworkWrite)->Threads(1)->Threads(2)->UseRealTime();

void BM_PlainCalls(benchmark::State& state)
{
    double x = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(plainChain(x += 1.0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainCalls);

}  // namespace

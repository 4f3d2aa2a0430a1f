// How a change travels through the network: each expression computed at most once, the
// dependants' order, the tolerance, and what stays dirty or clean.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "emulator/PFE/CExpression.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "support/ScopedOSService.h"

namespace {

// Computes the sum of the named top-level expressions plus its own value, and records its
// computations in a log shared by the network; reports nothing.
class QuietProbe : public PFE::CExpression {
public:
    QuietProbe(std::vector<std::string>& log, std::initializer_list<const char*> inputs) : m_log(log), m_names(inputs.begin(), inputs.end()) {}

    const char* getName() const override { return "Probe"; }
    void resolve() override
    {
        for (const std::string& name : m_names) appendInput(resolveReference(name));
    }
    double compute() override
    {
        m_log.push_back("compute " + getFullName());
        double sum = own;
        for (CExpression* input : getInputs()) sum += input->getValue();
        return sum;
    }

    double own = 0.0;

protected:
    std::vector<std::string>& m_log;

private:
    std::vector<std::string> m_names;
};

// A quiet probe that says that its compute reads only its inputs: a walk through such probes
// marks nothing before it.
class InOrderProbe : public QuietProbe {
public:
    using ComputeReadsOnlyInputs = InOrderProbe;
    using QuietProbe::QuietProbe;
    double compute() override { return QuietProbe::compute(); }
};

// A probe that also records its value changes.
class Probe : public QuietProbe {
public:
    using QuietProbe::QuietProbe;
    void onValueChanged(double) override
    {
        m_log.push_back("changed " + getFullName());
        if (whenChanged) whenChanged();
    }

    std::function<void()> whenChanged;
};

class PropagationTest : public testing::Test {
protected:
    Probe& add(const std::string& key, std::initializer_list<const char*> inputs)
    {
        auto* probe = new Probe(log, inputs);
        space.addExpression(key, probe);
        return *probe;
    }
    void change(Probe& probe, double own)
    {
        probe.own = own;
        log.clear();
        probe.notifyChanged();
    }

    ScopedOSService service;
    std::vector<std::string> log;
    PFE::CExpressionNamespace space;
};

}  // namespace

// D reads B and C, both read A; A's dependants hold B before C.
TEST_F(PropagationTest, ADiamondComputesEachExpressionOnceAndReportsInnermostChangesLast)
{
    Probe& a = add("A", {});
    Probe& b = add("B", {"A"});
    add("C", {"A"});
    Probe& d = add("D", {"B", "C"});
    ASSERT_TRUE(space.initialize());
    ASSERT_EQ(a.getDependants().size(), 2u);
    EXPECT_EQ(a.getDependants()[0], &b);
    EXPECT_EQ(d.getInputs().size(), 2u);

    change(a, 1.0);
    const std::vector<std::string> expected = {"compute A", "compute B", "compute D", "compute C",
                                               "changed D", "changed B", "changed C", "changed A"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(d.peekValue(), 2.0);
    for (const auto& [key, expression] : space.getExpressions()) EXPECT_FALSE(expression->isDirty()) << key;
}

TEST_F(PropagationTest, AChangeBelowTheToleranceStaysWhereItStarted)
{
    Probe& a = add("A", {});
    Probe& b = add("B", {"A"});
    ASSERT_TRUE(space.initialize());
    change(a, 1.0);
    change(a, 1.0 + 1e-14);
    EXPECT_EQ(log, std::vector<std::string>{"compute A"});
    EXPECT_EQ(a.peekValue(), 1.0);
    EXPECT_EQ(b.peekValue(), 1.0);
    change(a, 1.0 + 1e-12);
    EXPECT_EQ(log, (std::vector<std::string>{"compute A", "compute B", "changed B", "changed A"}));
}

// C reads B, B reads A, but B ignores A's change: C is not computed and ends up clean.
TEST_F(PropagationTest, ADependantThatDoesNotChangeStopsThePath)
{
    Probe& a = add("A", {});
    Probe& b = add("B", {"A"});
    Probe& c = add("C", {"B"});
    ASSERT_TRUE(space.initialize());
    change(a, 1.0);
    b.own = -2.0;  // B = A - 2 from now on, so A 1 -> 3 keeps B at 1
    change(a, 3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"compute A", "compute B", "changed A"}));
    EXPECT_EQ(c.peekValue(), 1.0);
    EXPECT_FALSE(c.isDirty());
}

TEST_F(PropagationTest, TheFirstValuesComeWithoutChangesAndLeaveEverythingDirty)
{
    Probe& a = add("A", {});
    a.own = 2.0;
    Probe& b = add("B", {"A"});
    add("C", {"A", "B"});
    ASSERT_TRUE(space.initialize());
    // Each computed once, inputs first; no change reported.
    EXPECT_EQ(log, (std::vector<std::string>{"compute A", "compute B", "compute C"}));
    EXPECT_EQ(space.getExpressions().at("C")->peekValue(), 4.0);
    for (const auto& [key, expression] : space.getExpressions()) EXPECT_TRUE(expression->isDirty()) << key;
    log.clear();
    EXPECT_EQ(b.getValue(), 2.0);
    EXPECT_EQ(log, (std::vector<std::string>{"compute B", "compute A"}));  // A is dirty too
}

// B does not change, so D is first reached from C, and brought up to date from there.
TEST_F(PropagationTest, AnExpressionWhoseFirstPathStopsIsUpdatedFromTheNextOne)
{
    Probe& a = add("A", {});
    Probe& b = add("B", {"A"});
    add("C", {"A"});
    Probe& d = add("D", {"B", "C"});
    ASSERT_TRUE(space.initialize());
    change(a, 1.0);
    b.own = -2.0;
    change(a, 3.0);
    const std::vector<std::string> expected = {"compute A", "compute B", "compute C", "compute D",
                                               "changed D", "changed C", "changed A"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(d.peekValue(), 4.0);
}

// B's report changes A again: that propagation runs inside the first one, which then finds
// C up to date.
TEST_F(PropagationTest, APropagationStartedInsideAnotherFromTheSameExpressionRunsThere)
{
    Probe& a = add("A", {});
    Probe& b = add("B", {"A"});
    Probe& c = add("C", {"A"});
    ASSERT_TRUE(space.initialize());
    int reports = 0;
    b.whenChanged = [&] {
        if (++reports > 1) return;
        a.own = 5.0;
        a.notifyChanged();
    };
    change(a, 1.0);
    const std::vector<std::string> expected = {"compute A", "compute B", "changed B", "compute A", "compute B",
                                               "changed B", "compute C", "changed C", "changed A", "changed A"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(b.peekValue(), 5.0);
    EXPECT_EQ(c.peekValue(), 5.0);
}

// A dependant connected after changes have run is reached by the next one.
TEST_F(PropagationTest, ADependantConnectedLaterIsReachedByTheNextChange)
{
    Probe& a = add("A", {});
    add("B", {"A"});
    ASSERT_TRUE(space.initialize());
    change(a, 1.0);
    auto* later = new Probe(log, {});
    space.addExpression("C", later);
    later->setFullName("C");
    later->appendInput(&a);
    a.addDependant(later);
    change(a, 2.0);
    EXPECT_EQ(log, (std::vector<std::string>{"compute A", "compute B", "changed B", "compute C", "changed C", "changed A"}));
    EXPECT_EQ(later->peekValue(), 2.0);
}

TEST_F(PropagationTest, AnInputThatDoesNotChangeMarksNothing)
{
    Probe& a = add("A", {});
    add("B", {"A"});
    add("C", {"B"});
    ASSERT_TRUE(space.initialize());
    // After the first values everything is dirty until computed; a walk's marks would make the
    // cone clean once its round is over.
    change(a, 0.0);
    EXPECT_EQ(log, std::vector<std::string>{"compute A"});
    EXPECT_TRUE(space.getExpressions().at("B")->isDirty());
    EXPECT_TRUE(space.getExpressions().at("C")->isDirty());
}

namespace {

// One network of quiet probes (in order, or not) behind a reporting source "A", which notes
// what is dirty while it reports.
class Network {
public:
    struct Entry {
        const char* name;
        std::initializer_list<const char*> inputs;
    };

    Network(bool inOrder, std::initializer_list<Entry> entries)
    {
        source = PFE::CExpression::make<Probe>(log, std::initializer_list<const char*>{});
        space.addExpression("A", source);
        for (const Entry& entry : entries) {
            QuietProbe* probe = inOrder ? static_cast<QuietProbe*>(PFE::CExpression::make<InOrderProbe>(log, entry.inputs))
                                        : PFE::CExpression::make<QuietProbe>(log, entry.inputs);
            probes[entry.name] = probe;
            space.addExpression(entry.name, probe);
        }
        source->whenChanged = [this] { dirtyWhileReported = dirty(); };
        initialized = space.initialize();
    }

    // The names of the dirty probes.
    std::vector<std::string> dirty() const
    {
        std::vector<std::string> names;
        for (const auto& [name, probe] : probes) {
            if (probe->isDirty()) names.push_back(name);
        }
        return names;
    }
    std::vector<double> values() const
    {
        std::vector<double> all;
        for (const auto& [name, probe] : probes) all.push_back(probe->peekValue());
        return all;
    }
    void change(double own)
    {
        log.clear();
        dirtyWhileReported.clear();
        source->own = own;
        source->notifyChanged();
    }

    std::vector<std::string> log;
    PFE::CExpressionNamespace space;
    Probe* source = nullptr;
    std::map<std::string, QuietProbe*> probes;
    std::vector<std::string> dirtyWhileReported;
    bool initialized = false;
};

}  // namespace

// A walk that marks only what could be read before its own step computes, leaves dirty and
// cleans what a walk that marks all of its cone does, step by step.
TEST_F(PropagationTest, AWalkThatNeedsNoMarksComputesAndLeavesWhatAMarkedOneDoes)
{
    using Entries = std::initializer_list<Network::Entry>;
    struct Case {
        const char* name;
        Entries entries;
        // Own values of B before each change of A (B stays at 1 when A goes from 1 to 3 at -2).
        std::vector<std::pair<double, double>> changes;
    };
    const Case cases[] = {
        {"chain", Entries{{"B", {"A"}}, {"C", {"B"}}, {"D", {"C"}}}, {{0.0, 1.0}, {0.0, 2.0}}},
        {"diamond", Entries{{"B", {"A"}}, {"C", {"A"}}, {"D", {"B", "C"}}}, {{0.0, 1.0}, {-2.0, 3.0}}},
        {"a path that stops", Entries{{"B", {"A"}}, {"C", {"B"}}, {"D", {"C"}}, {"E", {"A"}}}, {{0.0, 1.0}, {-2.0, 3.0}, {-2.0, 3.0}}},
        {"a fan", Entries{{"B", {"A"}}, {"C", {"A"}}, {"D", {"A"}}, {"E", {"B"}}, {"F", {"E"}}, {"G", {"D", "A"}}},
         {{0.0, 1.0}, {-2.0, 3.0}, {0.0, 4.0}}},
    };
    for (const Case& c : cases) {
        Network inOrder(true, c.entries);
        Network marked(false, c.entries);
        ASSERT_TRUE(inOrder.initialized && marked.initialized) << c.name;
        for (const auto& [ownOfB, ownOfA] : c.changes) {
            for (Network* network : {&inOrder, &marked}) {
                network->probes.at("B")->own = ownOfB;
                network->change(ownOfA);
            }
            EXPECT_EQ(inOrder.log, marked.log) << c.name << " at " << ownOfA;
            EXPECT_EQ(inOrder.dirtyWhileReported, marked.dirtyWhileReported) << c.name << " at " << ownOfA;
            EXPECT_EQ(inOrder.dirty(), marked.dirty()) << c.name << " at " << ownOfA;
            EXPECT_EQ(inOrder.values(), marked.values()) << c.name << " at " << ownOfA;
        }
    }

    // The chain computes each probe once, and what a stopped path leaves out is dirty to the
    // source's report.
    Network chain(true, {{"B", {"A"}}, {"C", {"B"}}, {"D", {"C"}}, {"E", {"A"}}});
    ASSERT_TRUE(chain.initialized);
    chain.change(1.0);
    EXPECT_EQ(chain.log, (std::vector<std::string>{"compute A", "compute B", "compute C", "compute D", "compute E", "changed A"}));
    chain.probes.at("B")->own = -2.0;
    chain.change(3.0);
    EXPECT_EQ(chain.log, (std::vector<std::string>{"compute A", "compute B", "compute E", "changed A"}));
    EXPECT_EQ(chain.dirtyWhileReported, (std::vector<std::string>{"C", "D"}));
    EXPECT_TRUE(chain.dirty().empty());
}

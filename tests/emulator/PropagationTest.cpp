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
// computations and value changes in a log shared by the network.
class Probe : public PFE::CExpression {
public:
    Probe(std::vector<std::string>& log, std::initializer_list<const char*> inputs) : m_log(log), m_names(inputs.begin(), inputs.end()) {}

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
    void onValueChanged(double) override
    {
        m_log.push_back("changed " + getFullName());
        if (whenChanged) whenChanged();
    }

    double own = 0.0;
    std::function<void()> whenChanged;

private:
    std::vector<std::string>& m_log;
    std::vector<std::string> m_names;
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

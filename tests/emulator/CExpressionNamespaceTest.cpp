// Loading a namespace file: full names, lookups, and what a malformed file gets.
#include <gtest/gtest.h>

#include <string>

#include "EmulatorTesting.h"
#include "emulator/PFE/CExpression.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CInputExpression.h"

using namespace emulator_testing;

namespace {

class CExpressionNamespaceTest : public EmulatorTest {};

}  // namespace

TEST_F(CExpressionNamespaceTest, NestedKeysGiveFullNamesAndOnlyTopLevelNamesAreFound)
{
    // The tree is foot (Negation) with Input (Addition), whose SummandB is again a Negation with
    // its own Input. That makes four levels, and the key Input occurs on two of them.
    const std::string text = document(expression(
        "foot", "Negation", "",
        expression("Input", "Addition", "",
                   constant("SummandA", "1") + expression("SummandB", "Negation", "", constant("Input", "0")))));
    ASSERT_TRUE(load(text));
    PFE::CExpression& foot = top("foot");
    // Children are stored under their short key, while the full name joins the keys from the top
    // with dots: Input below foot is "foot.Input".
    PFE::CExpression& sum = *foot.getExpressions().at("Input");
    PFE::CExpression& negation = *sum.getExpressions().at("SummandB");
    EXPECT_EQ(foot.getFullName(), "foot");
    EXPECT_EQ(sum.getFullName(), "foot.Input");
    EXPECT_EQ(negation.getFullName(), "foot.Input.SummandB");
    EXPECT_EQ(negation.getExpressions().at("Input")->getFullName(), "foot.Input.SummandB.Input");
    // The line of an expression is the one its key stands on, which is also the line reports about
    // it name.
    EXPECT_EQ(foot.getLine(), lineOf(text, "<Key>foot</Key>"));

    EXPECT_EQ(space().getExpression("foot"), &foot);
    // A full name is no lookup key: "foot.Input" exists in the tree, yet the namespace knows
    // top-level names only. The result is null with a traced line, and nothing is thrown.
    emulator->run([&] { EXPECT_EQ(space().getExpression("foot.Input"), nullptr); });
    EXPECT_TRUE(wasTraced("fixture.xml: unknown expression 'foot.Input' requested!"));
}

TEST_F(CExpressionNamespaceTest, ARepeatedKeyKeepsTheFirstEntryOutOfTheNetworkWithAWarning)
{
    // The two entries differ in their value, so the 1.0 below shows which of them stayed. The
    // reference "b" comes last and must be bound to that same one.
    const std::string text = document(constant("a", "1") + constant("a", "2") + reference("b", "a"));
    ASSERT_TRUE(load(text));
    // The repeated entry is not counted: "a" and "b" remain. A repeated key is a warning, so the
    // load itself succeeds.
    EXPECT_EQ(space().getExpressions().size(), 2u);
    EXPECT_EQ(top("b").getInputs().at(0), &top("a"));
    EXPECT_EQ(top("a").peekValue(), 1.0);
    // The 2 asks for the second place where the key occurs, because the warning names the ignored
    // entry and not the one that stays.
    EXPECT_TRUE(wasTraced("fixture.xml:" + std::to_string(lineOf(text, "<Key>a</Key>", 2)) +
                          ": a: the key is given again: the first expression of this name stays, this one is ignored"));
}

// Each fixture is refused with one line that names the file, the line and the expression.
TEST_F(CExpressionNamespaceTest, MalformedFilesAreRefusedWithTheirPlace)
{
    struct Case {
        const char* what;
        std::string entries;
        std::string marker;  // the line the report names
        std::string expected;  // after "fixture.xml:<line>: "
    };
    // These entries are spelled out by hand to leave out one required part at a time. This one has
    // Expressions but no Attributes.
    const std::string noAttributes =
        "<e><Key>a</Key><Value v=\"ConstantExpression\">\n<Expressions>\n</Expressions>\n</Value></e>\n";
    // The counterpart: Attributes is there, Expressions is missing.
    const std::string noExpressions =
        "<e><Key>a</Key><Value v=\"Negation\">\n<Attributes>\n</Attributes>\n</Value></e>\n";
    // The attribute has a value but no Type, so the report names the line of the attribute's key
    // instead of the expression's.
    const std::string noType = "<e><Key>a</Key><Value v=\"ConstantExpression\">\n<Attributes>\n"
                               "<e><Key>Value</Key><Value v=\"Attribute\"><Value>1</Value></Value></e>\n"
                               "</Attributes>\n<Expressions>\n</Expressions>\n</Value></e>\n";
    // An entry without a value is reported at the line of the enclosing Expressions element, not
    // at its own key, as the marker in the table shows.
    const std::string noValue = "<e><Key>a</Key></e>\n";
    // Type names are compared exactly, so "Minimum " with its trailing blank is unknown. An
    // attribute among the expressions is reported as left out, yet the load fails as well. A clone
    // may copy a real point but not another clone, and a reference may not name a clone either. In
    // the cycle each reference counts as a step of its own, which is why the path runs a ->
    // a.Input -> b -> b.Input -> a.
    const Case cases[] = {
        {"missing Attributes", noAttributes, "<Key>a</Key>", "a: no element \"Attributes\""},
        {"missing Expressions", noExpressions, "<Key>a</Key>", "a: no element \"Expressions\""},
        {"attribute without Type", noType, "<Key>Value</Key>", "a: attribute 'Value' has no element \"Type\""},
        {"wrong Type", expression("a", "ConstantExpression", attribute("Value", "String", "1")), "<Key>Value</Key>",
         "a: attribute 'Value' has the type 'String' where the reading Float is asked for"},
        {"unknown type", expression("a", "Minimum "), "<Key>a</Key>", "a: unknown expression type \"Minimum \""},
        {"unknown attribute type", expression("a", "ConstantExpression", "<e><Key>Value</Key><Value v=\"Float\"/></e>\n"),
         "<Key>Value</Key>", "a: attribute 'Value': unknown type \"Float\""},
        {"attribute among expressions", expression("a", "Negation", "", "<e><Key>Input</Key><Value v=\"Attribute\"><Type>Float</Type><Value>1</Value></Value></e>\n"),
         "<Key>Input</Key>", "a.Input: \"Attribute\" is not an expression and is left out"},
        {"entry without value", noValue, "<Expressions>", "a: no value"},
        {"missing attribute", expression("a", "ConstantExpression"), "<Key>a</Key>", "a: unknown attribute 'Value' requested!"},
        {"missing input", expression("a", "Addition", "", constant("SummandA", "1")), "<Key>a</Key>",
         "a: unknown expression 'SummandB' requested!"},
        {"unknown reference", reference("a", "nowhere"), "<Key>a</Key>", "a: unknown expression 'nowhere' requested!"},
        {"clone of a clone",
         expression("a", "ConstantExpression", attribute("Value", "Float", "1") + attribute("PointId", "String", "diA")) +
             expression("b", "ClonedIOPoint", attribute("PointId", "String", "diB") + attribute("CloneOf", "String", "a")) +
             expression("c", "ClonedIOPoint", attribute("PointId", "String", "diC") + attribute("CloneOf", "String", "b")),
         "<Key>c</Key>", "c: you must not use cloned expression 'b' !"},
        {"reference to a clone",
         expression("a", "ConstantExpression", attribute("Value", "Float", "1") + attribute("PointId", "String", "diA")) +
             expression("b", "ClonedIOPoint", attribute("PointId", "String", "diB") + attribute("CloneOf", "String", "a")) +
             reference("c", "b"),
         "<Key>c</Key>", "c: you must not use cloned expression 'b' !"},
        {"cycle", expression("a", "Negation", "", reference("Input", "b")) + expression("b", "Negation", "", reference("Input", "a")),
         "<Key>a</Key>", "a: a cycle of inputs: a -> a.Input -> b -> b.Input -> a"},
        {"device without its attributes", expression("a", "KmtOutputPoint"), "<Key>a</Key>", "a: unknown attribute 'PointId' requested!"},
    };
    for (const Case& c : cases) {
        // Without this, a line traced by an earlier case could satisfy the check of a later one.
        lines.clear();
        const std::string text = document(c.entries);
        EXPECT_FALSE(load(text)) << c.what;
        // The expected line number is looked up in the generated text, so the layout of the
        // fixtures can change without touching the table.
        EXPECT_TRUE(wasTraced("fixture.xml:" + std::to_string(lineOf(text, c.marker)) + ": " + c.expected))
            << c.what << "\n" << testing::PrintToString(traced());
    }
}

// Three stages at which a file can fail: it is no XML, it is XML without the namespace object, or
// the object lacks its Expressions.
TEST_F(CExpressionNamespaceTest, FilesThatAreNoNamespacesAreRefused)
{
    EXPECT_FALSE(load("<root>\n<ExpressionNamespace>\n</Expressions>\n</root>\n"));
    EXPECT_TRUE(wasTraced("fixture.xml:3: the text does not parse as XML"));
    // Well-formed, but without the object there is no place to point to, so the message carries
    // the file name alone.
    EXPECT_FALSE(load("<root><Other/></root>"));
    EXPECT_TRUE(wasTraced("fixture.xml: no object \"ExpressionNamespace\" in the file"));
    EXPECT_FALSE(load("<root>\n<ExpressionNamespace>\n</ExpressionNamespace>\n</root>\n"));
    EXPECT_TRUE(wasTraced("fixture.xml:2: no element \"Expressions\""));
}

TEST_F(CExpressionNamespaceTest, AMissingFileIsRefused)
{
    // Starts as true, so the check below proves that load() ran and returned false.
    bool loaded = true;
    emulator->run([&] {
        // This test goes past the helper that loads from a text and calls load() with a file name
        // and a directory. The traced path shows how the two are joined with a backslash.
        spaces.push_back(std::make_unique<PFE::CExpressionNamespace>());
        loaded = space().load("ExpressionNamespace1.xml", "V:\\PFE");
    });
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(wasTraced("V:\\PFE\\ExpressionNamespace1.xml: the expression namespace file cannot be read"));
}

// A change travels a chain of inputs recursively: a chain up to the bound is taken and
// propagates to its end, a longer one is refused at the expression that passes the bound.
TEST_F(CExpressionNamespaceTest, AChainOfInputsUpToTheBoundIsTakenALongerOneIsRefused)
{
    // Builds a chain of the given number of expressions: x0 is a settable input and each further
    // one refers to its predecessor. A length of 3 gives x0, x1 -> x0 and x2 -> x1, so the last
    // name carries length - 1.
    const auto chain = [](std::size_t length) {
        std::string entries = floatingInput("x0", "X", "0");
        for (std::size_t i = 1; i < length; ++i) entries += reference("x" + std::to_string(i), "x" + std::to_string(i - 1));
        return document(entries);
    };
    // Taken from the class, so the test follows when the bound is changed.
    const std::size_t bound = PFE::CExpressionNamespace::maxChain;
    ASSERT_TRUE(load(chain(bound))) << testing::PrintToString(traced());
    const std::string last = "x" + std::to_string(bound - 1);
    // The change is made at the very start of the chain, so the last expression can show 2.5 only
    // if each link has passed it on.
    emulator->run([this] { dynamic_cast<PFE::CInputExpression&>(top("x0")).setValue(2.5); });
    EXPECT_EQ(top(last).peekValue(), 2.5);

    // One above the bound checks the exact limit. The length of 5000 checks that a much longer
    // chain is also refused with a report.
    for (const std::size_t length : {bound + 1, std::size_t{5000}}) {
        lines.clear();
        const std::string text = chain(length);
        EXPECT_FALSE(load(text)) << length;
        // Names count from 0, so x0 to x(bound - 1) are the permitted ones and "x" + bound is the
        // expression numbered bound + 1. Both lengths must be reported there and not at the end of
        // their chain.
        const std::string passing = "x" + std::to_string(bound);
        EXPECT_TRUE(wasTraced("fixture.xml:" + std::to_string(lineOf(text, "<Key>" + passing + "</Key>")) + ": " + passing +
                              ": a chain of " + std::to_string(bound + 1) + " inputs ends here; at most " + std::to_string(bound) +
                              " are taken"))
            << testing::PrintToString(traced());
    }
}

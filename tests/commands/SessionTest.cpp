// Sessions, their variables and contexts, attribute binding through "ALIAS" in both
// directions, the script-function table and the executer's observable state.
#include "CommandTesting.h"

#include <cmath>
#include <limits>

#include "commands/CMDI/CAttributeToVariableStreamer.h"
#include "commands/CMDI/CCmdFunctionTable.h"
#include "commands/CMDI/CCmdSimple.h"
#include "messaging/MSGI/CMsgValue.h"
#include "serialisation/SERI/CSimpleAttribute.h"
#include "serialisation/SERI/CStringBufferWriter.h"

using namespace command_testing;

namespace {

// Keeps each notification in order of arrival, so a test can compare the complete sequence, and a
// repeated or superfluous call shows up as an extra entry.
class Observer : public CMDI::CCmdSession::CVariableContext::IVariableChangedCB {
public:
    void onVariableChanged(const std::string& name, double value) override { seen.push_back({name, value}); }
    std::vector<std::pair<std::string, double>> seen;
};

// A second context type without behaviour, used to show that contexts are looked up by their type.
struct NoContext : CMDI::ICmdContext {};

// A context that receives messages, built off its channel.
class ValueContext : public CMDI::ICmdContext, public MSGI::CMsgValue::CMsgValueReceiver {
public:
    // The tag keeps the receiver base from subscribing, and the body records the state while the
    // object is still under construction. The session completes the subscription later, in
    // getContext.
    ValueContext() : MSGI::CMsgValue::CMsgValueReceiver(NotSubscribed{}) { subscribedWhileBuilt = isSubscribed(); }
    void receive(const MSGI::CMsgValue&) override {}

    // Starts as true, so that a false seen by the test can come from the constructor body alone.
    bool subscribedWhileBuilt = true;
};

}  // namespace

class SessionTest : public CommandTest {
protected:
    // Runs a probe whose attributes carry the aliases, with the variables set first.
    void runBound(const std::string& attributes, const std::vector<std::pair<std::string, double>>& variables,
                  RecordingClient& client)
    {
        CMDI::CCmdExecuter* executer = loaded(script({element("CCmdTSTProbe", attributes)}));
        // Setting the variables and starting the script happen in one task on the script thread,
        // so the values are in place before the first command binds its attributes.
        onScriptThread([&] {
            // Passing true makes the variable context if the session has none yet; with false the
            // call could return null.
            for (const auto& [name, value] : variables) executer->getSession()->getVariableContext(true)->setVariable(name, value);
            executer->execute(&client, true);
        });
        settle();
    }
};

TEST_F(SessionTest, SessionsNumberOneAfterAnotherAndTrackTheirDepthAndRunningCommand)
{
    onScriptThread([&] {
        CMDI::CCmdSession first(thread, nullptr);
        CMDI::CCmdSession second(thread, nullptr);
        EXPECT_EQ(second.getSessionId(), first.getSessionId() + 1);
        EXPECT_EQ(first.getThread(), thread);
        // One step up and two down end at 0 and not at -1: the depth does not fall below zero.
        first.changeDepth(+1);
        first.changeDepth(-1);
        first.changeDepth(-1);
        EXPECT_EQ(first.getDepth(), 0);
        // Two commands of the same class, so the checks below can succeed only if the session
        // compares the objects themselves and not their types.
        CMDI::CCmdXXXYYY running;
        CMDI::CCmdXXXYYY other;
        first.setRunningCommand(&running);
        // Clearing a command that is not the running one is ignored, so the late end of one
        // command cannot wipe out the entry of another.
        first.clearRunningCommand(&other);
        EXPECT_EQ(first.getRunningCommand(), &running);
        EXPECT_EQ(first.getStatusText(), "CCmdXXXYYY  MyArgument=1 ");
        first.clearRunningCommand(&running);
        EXPECT_EQ(first.getStatusText(), "not running");
        EXPECT_EQ(first.getRunningCommand(), nullptr);
        // Started again after its end; a clear of a command that no longer runs changes nothing.
        first.setRunningCommand(&running);
        EXPECT_EQ(first.getRunningCommand(), &running);
        // The second command replaces the first without a clear in between; the clear of the first
        // that follows must leave the second in place.
        first.setRunningCommand(&other);
        first.clearRunningCommand(&running);
        EXPECT_EQ(first.getRunningCommand(), &other);
        first.clearRunningCommand(&other);
        EXPECT_EQ(first.getRunningCommand(), nullptr);
        first.clearRunningCommand(&running);
        EXPECT_EQ(first.getRunningCommand(), nullptr);
    });
}

TEST_F(SessionTest, AContextIsMadeOnceByTheFirstThatAsksAndAReceiverIsSubscribedWhenWhole)
{
    onScriptThread([&] {
        CMDI::CCmdSession session(thread, nullptr);
        // findContext looks without creating, so it returns null until getContext has made the
        // context.
        EXPECT_EQ(session.findContext<ValueContext>(), nullptr);
        ValueContext& made = session.getContext<ValueContext>();
        EXPECT_EQ(&session.getContext<ValueContext>(), &made);
        EXPECT_EQ(session.findContext<ValueContext>(), &made);
        // Subscription follows construction, so a message cannot reach a receiver whose derived
        // part does not exist yet.
        EXPECT_FALSE(made.subscribedWhileBuilt);
        EXPECT_TRUE(made.isSubscribed());
        // Another type gets another object. The cast to the common base makes the two addresses
        // comparable.
        EXPECT_NE(static_cast<CMDI::ICmdContext*>(&session.getContext<NoContext>()), &made);
    });
}

TEST_F(SessionTest, VariablesTellTheirObserversOfEveryNewValueOnly)
{
    onScriptThread([&] {
        CMDI::CCmdSession session(thread, nullptr);
        EXPECT_EQ(session.getVariableContext(false), nullptr);
        CMDI::CCmdSession::CVariableContext* variables = session.getVariableContext(true);
        EXPECT_EQ(session.getVariableContext(false), variables);
        // The variable context is kept like the other contexts, so both ways of asking lead to the
        // same object.
        EXPECT_EQ(session.findContext<CMDI::CCmdSession::CVariableContext>(), variables);
        EXPECT_EQ(session.findContext<NoContext>(), nullptr);
        Observer observer;
        variables->addVariableChangedCB(&observer);
        // Registering the same observer twice has no effect, as each change is reported once
        // below.
        variables->addVariableChangedCB(&observer);
        // The first assignment is reported even though the value is 0.0, because the variable did
        // not exist before. The repetition is not reported, and "A" counts as a different variable
        // from "a".
        variables->setVariable("a", 0.0);
        variables->setVariable("a", 0.0);
        variables->setVariable("a", -2.9);
        variables->setVariable("A", 1.0);
        EXPECT_EQ(observer.seen, (std::vector<std::pair<std::string, double>>{{"a", 0.0}, {"a", -2.9}, {"A", 1.0}}));
        std::int32_t whole = 7;
        EXPECT_TRUE(variables->getVariableAsLong("a", whole));
        // Conversion cuts towards zero, so -2.9 gives -2 and not -3. For the unknown "b" the call
        // returns false and leaves the previous -2 untouched.
        EXPECT_EQ(whole, -2);
        EXPECT_FALSE(variables->getVariableAsLong("b", whole));
        EXPECT_EQ(whole, -2);
        EXPECT_TRUE(variables->hasValue("A", 1.0));
        EXPECT_FALSE(variables->hasValue("A", 2.0));
        // A missing variable does not count as 0.
        EXPECT_FALSE(variables->hasValue("b", 0.0));
        // One removal is enough although the observer was added twice; the later change of "a"
        // leaves the count at 3.
        variables->removeVariableChangedCB(&observer);
        variables->setVariable("a", 5.0);
        EXPECT_EQ(observer.seen.size(), 3u);
    });
}

TEST_F(SessionTest, BoundAttributesTakeTheVariablesConvertedToTheirTypes)
{
    // The 99 in the script is a value that none of the rows expects, so it would show up if the
    // variable did not replace it. 4294967297 is 2 to the power of 32 plus 1, which leaves 1 in
    // the low 32 bits. For a flag, -0.5 gives true: it is compared with zero and not first cut to
    // a whole number.
    const struct {
        const char* attributes;
        double value;
        std::int32_t expectedValue;
        bool expectedFlag;
    } cases[] = {
        {"<Value ALIAS=\"v\">99</Value>", 2.9, 2, false},
        {"<Value ALIAS=\"v\">99</Value>", -2.9, -2, false},
        {"<Value ALIAS=\"v\">99</Value>", 4294967297.0, 1, false},  // the low 32 bits
        {"<Value ALIAS=\"v\">99</Value>", std::nan(""), 0, false},
        {"<Value>1</Value><Flag ALIAS=\"v\">1</Flag>", 0.0, 1, false},
        {"<Value>1</Value><Flag ALIAS=\"v\">0</Flag>", -0.5, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes + std::to_string(c.value));
        // The probe collects its runs in static storage, so the previous case has to be cleared
        // for the count of one to hold.
        CCmdTSTProbe::clear();
        RecordingClient client;
        runBound(c.attributes, {{"v", c.value}}, client);
        EXPECT_EQ(client.heard(), "S");
        ASSERT_EQ(CCmdTSTProbe::runs().size(), 1u);
        EXPECT_EQ(CCmdTSTProbe::runs()[0].value, c.expectedValue);
        EXPECT_EQ(CCmdTSTProbe::runs()[0].flag, c.expectedFlag);
    }
}

TEST_F(SessionTest, ABindingThatCannotBeFilledFailsTheCommandBeforeItExecutes)
{
    // Just "t" is set for both cases. The first therefore asks for a variable that does not exist,
    // while the second finds its variable but wants it in a string attribute, which cannot be
    // bound.
    const struct {
        const char* attributes;
        const char* line;
    } cases[] = {
        {"<Value ALIAS=\"v\">1</Value>", "CCmdTSTProbe: Variable: v for Attribute: Value not found"},
        {"<Value>1</Value><Text ALIAS=\"t\">\"x\"</Text>", "CCmdTSTProbe: String not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        lines.clear();
        RecordingClient client;
        runBound(c.attributes, {{"t", 1.0}}, client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_TRUE(CCmdTSTProbe::runs().empty());
        std::vector<std::string> errors;
        // Other trace levels are skipped, and the whole list is compared, so a second error line
        // for the same failure would also fail the test.
        for (const auto& line : lines.lines()) {
            if (line.level == TCSI::Level::Error) errors.push_back(line.text);
        }
        EXPECT_EQ(errors, std::vector<std::string>{c.line});
    }
}

TEST_F(SessionTest, ANestedCommandKeepsItsOwnBindings)
{
    // The composite does not bind its children's aliases: the first command makes the
    // variable that the second one reads.
    RecordingClient client;
    // "Home" is translated to 160 and stored in the variable named by Id, "mode". Had the alias
    // been bound when the composite started, the variable would have been missing and the script
    // would have failed as in the test above.
    CMDI::CCmdExecuter* executer = loaded(script({element("CCmdSYMGetSubModeStringToId", "<SubMode>\"Home\"</SubMode><Id>\"mode\"</Id>"),
                                                  element("CCmdTSTProbe", "<Value ALIAS=\"mode\">0</Value>")}));
    onScriptThread([&] { executer->execute(&client, true); });
    settle();
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{160});
}

TEST_F(SessionTest, AttributesWriteIntoVariablesAsDoubles)
{
    onScriptThread([&] {
        CMDI::CCmdSession session(thread, nullptr);
        CMDI::CCmdXXXYYY command;
        // Ties the command to the session, in whose variable context the streamer's values are
        // found afterwards.
        command.prepare(&session);
        CMDI::CAttributeToVariableStreamer streamer(command);
        std::int32_t number = -7;
        bool flag = true;
        std::string text = "x";
        SERI::CSimpleAttribute<std::int32_t> numberAttribute("Number", &number, true);
        SERI::CSimpleAttribute<bool> flagAttribute("Flag", &flag, true);
        SERI::CSimpleAttribute<std::string> textAttribute("Text", &text, true);
        // The alias and not the attribute's name decides the variable: "Number" is written to "n".
        // An attribute without an alias is refused further down.
        numberAttribute.setAlias("n");
        flagAttribute.setAlias("f");
        textAttribute.setAlias("t");
        EXPECT_TRUE(streamer.write(numberAttribute));
        EXPECT_TRUE(streamer.write(flagAttribute));
        EXPECT_FALSE(streamer.write(textAttribute));
        EXPECT_EQ(streamer.getError(), "String not supported");
        SERI::CSimpleAttribute<std::int32_t> unnamed("Number", &number, true);
        EXPECT_FALSE(streamer.write(unnamed));
        EXPECT_EQ(streamer.getError(), "Variable for Attribute: Number not found");
        double value = 0.0;
        // The context was never requested with true here; the streamer's writes have made it, so
        // asking with false does not return null. A flag is stored as 1.0, and the refused string
        // leaves no variable "t" behind.
        EXPECT_TRUE(session.getVariableContext(false)->getVariable("n", value));
        EXPECT_EQ(value, -7.0);
        EXPECT_TRUE(session.getVariableContext(false)->getVariable("f", value));
        EXPECT_EQ(value, 1.0);
        EXPECT_FALSE(session.getVariableContext(false)->getVariable("t", value));
    });
}

TEST_F(SessionTest, AFunctionNameIsDefinedOncePerSessionAndFreedByItsDefinition)
{
    CMDI::CCmdXXXYYY first;
    CMDI::CCmdXXXYYY second;
    EXPECT_TRUE(CMDI::CCmdFunctionTable::addFunction(1, "f", &first));
    EXPECT_FALSE(CMDI::CCmdFunctionTable::addFunction(1, "f", &second));
    EXPECT_TRUE(CMDI::CCmdFunctionTable::addFunction(2, "f", &second));
    // Removal needs the command that defined the name. The second command failed to define "f" in
    // session 1, so its removal must not free the definition of the first.
    CMDI::CCmdFunctionTable::removeFunction(1, "f", &second);
    EXPECT_EQ(CMDI::CCmdFunctionTable::findFunction(1, "f"), &first);
    CMDI::CCmdFunctionTable::removeFunction(1, "f", &first);
    EXPECT_EQ(CMDI::CCmdFunctionTable::findFunction(1, "f"), nullptr);
    EXPECT_TRUE(CMDI::CCmdFunctionTable::addFunction(1, "f", &second));
    EXPECT_EQ(CMDI::CCmdFunctionTable::findFunction(2, "f"), &second);
    // The table is static and holds pointers to the two local commands, so both entries have to go
    // before the commands do.
    CMDI::CCmdFunctionTable::removeFunction(1, "f", &second);
    CMDI::CCmdFunctionTable::removeFunction(2, "f", &second);
}

TEST_F(SessionTest, AnExecuterShowsItsThreadScriptAndRunningCommandToObservers)
{
    // The wait of one second keeps a command running while the state is written out below.
    CMDI::CCmdExecuter* executer = loaded(script({element("CCmdWait", "<TimeoutMs>1000</TimeoutMs>")}));
    RecordingClient client;
    onScriptThread([&] { executer->execute(&client, true); });
    settle();
    std::string text;
    onScriptThread([&] {
        SERI::CStringBufferWriter writer(text);
        executer->write(writer);
        // The text is compared after the writer is gone, so what it has buffered must reach the
        // string first.
        writer.flush();
    });
    // The thread id is followed by two quoted texts without a blank between them. The second is
    // the running command in the form of getStatusText, with two blanks after the class name and
    // one at the end.
    EXPECT_EQ(text, std::to_string(thread->getOSThreadId()) + " \"\"\"CCmdWait  TimeoutMs=1000 \"");
}

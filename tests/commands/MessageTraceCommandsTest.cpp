// The commands that send and await typed messages, trace lines with script output, and the
// variable log, run as scripts on the stepped tick; a second worker thread holds the peers.
#include "CommandTesting.h"

#include <algorithm>
#include <memory>

#include "commands/CMDI/CMsgCMDOutput.h"
#include "commands/CMDI/TraceCommands.h"
#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgValue.h"
#include "support/FileAccessTesting.h"
#include "system/TCS/CLogToFileController.h"
#include "system/TCS/CLogToFileWriter.h"
#include "system/TCS/CMsgTCSWriteLogToFile.h"

using namespace command_testing;

namespace {

// The name goes through text(), while the value is inserted as it stands, so a caller passes the
// number already written out, such as "1".
std::string valueMessage(const std::string& name, const std::string& value)
{
    return nested("Message", "CMsgValue", attribute("Name", text(name)) + attribute("Value", value));
}
// The message is a finished Message element, from valueMessage or built with an ALIAS inside; the
// timeout is in milliseconds of the stepped clock.
std::string receive(std::int32_t timeoutMs, const std::string& message)
{
    return element("CCmdReceiveMsg", attribute("TimeoutMs", std::to_string(timeoutMs)) + message);
}
// Names the variable only: the message carries the value the variable has when the command runs,
// so a script sets it first.
std::string sendVariable(const std::string& name)
{
    return element("CCmdSendVariable", attribute("Name", text(name)));
}
// Label, value and trailing text come out joined by single blanks, as in "Speed 12 rpm"; an empty
// trailing text still leaves its blank, as in "Speed -4 ".
std::string traceVariable(const std::string& label, const std::string& variable, const std::string& after,
                          const std::string& level = "Info")
{
    return element("CCmdTraceVariable", attribute("Level", text(level)) + attribute("Text", text(label)) +
                                            attribute("Variable", text(variable)) + attribute("TextAfter", text(after)));
}
std::string traceVariables(const std::string& variables, const std::string& level = "Info")
{
    return element("CCmdTraceVariables", attribute("Level", text(level)) + attribute("FileName", text("unused.txt")) +
                                             attribute("Variables", text(variables)));
}
// With newLine false the piece is held back for a later log command; only a command with newLine
// true ends the line and hands it over.
std::string logVariables(const std::string& fileName, const std::string& variables, bool newLine)
{
    return element("CCmdLogVariables", attribute("FileName", text(fileName)) + attribute("Variables", text(variables)) +
                                           attribute("NewLine", newLine ? "1" : "0"));
}

// Keeps every CMsgValue it receives, on the thread that builds it.
class ValueKeeper : public MSGI::CMsgValue::CMsgValueReceiver {
public:
    // The counted pointer keeps the message alive after this call returns. The lock is needed
    // because messages arrive on the peer thread while the test reads from its own.
    void receive(const MSGI::CMsgValue& message) override
    {
        std::lock_guard lock(m_mutex);
        m_kept.emplace_back(&message);
    }
    // Answers a copy of the list, so the caller can walk it without the lock; the copies still
    // point at the same messages.
    std::vector<MMU::CRcPtrConst<MSGI::CMsgValue>> kept()
    {
        std::lock_guard lock(m_mutex);
        return m_kept;
    }

private:
    std::mutex m_mutex;
    std::vector<MMU::CRcPtrConst<MSGI::CMsgValue>> m_kept;
};

// Keeps the session id and text of every script output.
class OutputKeeper : public CMDI::CMsgCMDOutput::CMsgCMDOutputReceiver {
public:
    void receive(const CMDI::CMsgCMDOutput& message) override
    {
        std::lock_guard lock(m_mutex);
        m_outputs.emplace_back(message.getSessionId(), message.getText());
    }
    // Copied under the lock in order of arrival, which the trace test compares entry by entry.
    std::vector<std::pair<std::int32_t, std::string>> outputs()
    {
        std::lock_guard lock(m_mutex);
        return m_outputs;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::int32_t, std::string>> m_outputs;
};

// Adds nothing to its base. The log test builds, uses and destroys it on the script thread.
struct LogSender : TCS::CMsgTCSWriteLogToFile::CMsgTCSWriteLogToFileSender {};

}  // namespace

// Scripts given to run() work on the fixture's script thread, while the receivers and the
// executers from startOnPeer live on a second one, so messages really cross threads. Whatever
// lives on the peer thread has to be made, ended and destroyed through onPeer. The clock moves
// only when a test steps it, and an onPeer call with an empty action lets the peer take what was
// sent to it before the test looks at the result.
class MessageTraceCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        peerThread = registered("Peer").getThread();
        peer = &make<thread_manager_testing::OnThread>(peerThread);
    }
    // Executers go before the receivers, and both go before the base fixture takes the threads
    // down. The deletion works on the calling thread's executers, so it has to run on the peer; it
    // also takes those that a test left behind after a failed assertion.
    void TearDown() override
    {
        onPeer([&] {
            CMDI::CCmdExecuter::deleteAllOnCallingThread();
            values.reset();
            outputs.reset();
        });
        CommandTest::TearDown();
    }
    // Callers capture locals by reference and read them straight afterwards, so they rely on the
    // action having finished on return. A failed ASSERT leaves only this function; the test itself
    // goes on.
    void onPeer(std::function<void()> action) { ASSERT_TRUE(peer->run(std::move(action))); }
    // Steps the clock, letting both threads take what follows.
    void stepBoth(int ticks = 1)
    {
        // The order matters: the tick comes first, then the peer handles what it caused, and
        // settle lets the script thread take what the peer sent back.
        for (int i = 0; i < ticks; ++i) {
            step();
            onPeer([] {});
            settle();
        }
    }
    // Starts a script in an executer of the peer thread (kept; the test ends it).
    CMDI::CCmdExecuter* startOnPeer(const std::string& text, RecordingClient& client, std::uint32_t* sessionId = nullptr)
    {
        CMDI::CCmdExecuter* executer = nullptr;
        onPeer([&] {
            // Built, loaded and started in one action on the peer, since an executer belongs to
            // the thread that makes it. The client's address is handed over, so the client must
            // outlive the run.
            executer = new CMDI::CCmdExecuter;
            EXPECT_TRUE(executer->loadScriptString(text));
            const std::uint32_t id = executer->execute(&client, false);
            if (sessionId != nullptr) *sessionId = id;
        });
        // Gives the peer one more turn after the start before the caller looks at the client or
        // the receivers.
        onPeer([] {});
        return executer;
    }
    // Lets the peer thread run until the condition holds (or a limit).
    void awaitOnPeer(const std::function<bool()>& condition)
    {
        // The condition is evaluated on the test's thread, between turns of the peer. The clock
        // stands still here, so a script that needs a timeout to pass must be driven with stepBoth
        // instead. After 2000 rounds the check below reports the failure rather than hanging.
        for (int round = 0; round < 2000 && !condition(); ++round) onPeer([] {});
        EXPECT_TRUE(condition());
    }
    // Until a script of the peer thread listens for CMsgValue.
    void awaitValueReceiver()
    {
        // A message sent before anyone listens is lost, so senders start only after this. The
        // count covers the whole message class: with a ValueKeeper alive it would be above zero at
        // once and prove nothing about the script.
        awaitOnPeer([] { return MSGI::CMsgValue::getReceiverCount() > 0; });
    }
    void awaitEndOnPeer(RecordingClient& client)
    {
        // Either letter ends the wait, "S" for success or "F" for failure; the test checks
        // afterwards which one came.
        awaitOnPeer([&] { return !client.heard().empty(); });
    }
    // The lines of the CMDI channel that begin with the class name.
    std::vector<std::string> linesOf(const std::string& className)
    {
        std::vector<std::string> found;
        for (const std::string& text : lines.texts("CMDI")) {
            // The colon and blank belong to the prefix, so asking for "CCmdTrace" does not also
            // bring the lines of "CCmdTraceVariable".
            if (text.rfind(className + ": ", 0) == 0) found.push_back(text);
        }
        return found;
    }
    std::int32_t levelOf(const std::string& text)
    {
        for (const auto& line : lines.lines()) {
            // The first line with exactly this text decides; without one the answer is -1, so a
            // missing line fails the comparison of levels as well.
            if (line.text == text) return line.level;
        }
        return -1;
    }

    OXF::OMThread* peerThread = nullptr;
    thread_manager_testing::OnThread* peer = nullptr;
    // Empty unless a test needs them; built on the peer and reset there in TearDown.
    std::unique_ptr<ValueKeeper> values;
    std::unique_ptr<OutputKeeper> outputs;
};

// The same script text runs twice, and only the arrival of a receiver on the peer thread turns its
// "F" into an "S".
TEST_F(MessageTraceCommandsTest, AMessageWithoutReceiverFailsAndIsTakenOnceOneListens)
{
    const std::string send = script({element("CCmdMsg", valueMessage("a", "1"))});
    RecordingClient alone;
    run(send, alone);
    EXPECT_EQ(alone.heard(), "F");
    EXPECT_EQ(linesOf("CCmdMsg"), std::vector<std::string>{"CCmdMsg: No Receiver for: CMsgValue"});
    EXPECT_EQ(levelOf("CCmdMsg: No Receiver for: CMsgValue"), TCSI::Level::Warning);

    onPeer([&] { values = std::make_unique<ValueKeeper>(); });
    RecordingClient heard;
    run(send, heard);
    EXPECT_EQ(heard.heard(), "S");
    // The script may end before the peer has taken the message, so the peer gets a turn before the
    // keeper is read.
    onPeer([] {});
    ASSERT_EQ(values->kept().size(), 1u);
    EXPECT_EQ(values->kept()[0]->getValueName(), "a");
    EXPECT_EQ(values->kept()[0]->getValue(), 1.0);

    lines.clear();
    RecordingClient empty;
    // The keeper still listens, so this failure comes from the missing message and has a trace
    // line of its own.
    run(script({element("CCmdMsg", "<Message TYPE=\"NULL\"></Message>")}), empty);
    EXPECT_EQ(empty.heard(), "F");
    EXPECT_EQ(linesOf("CCmdMsg"), std::vector<std::string>{"CCmdMsg: No Sender or Message!"});
}

// Each run sends a message of its own: a receiver that keeps the first still sees its values
// after the next run has filled the bound field anew.
TEST_F(MessageTraceCommandsTest, EachRunSendsItsOwnCopyWithTheBoundValues)
{
    onPeer([&] { values = std::make_unique<ValueKeeper>(); });
    // The 0 is a placeholder: the ALIAS binds the field to v, whose value replaces it on each run.
    const std::string bound = nested("Message", "CMsgValue", attribute("Name", text("n")) + "<Value ALIAS=\"v\">0</Value>");
    // The message goes out before the increment: v starts at 1, so the first round sends 1 and the
    // second sends 2.
    const std::string body =
        sequence({element("CCmdMsg", bound), element("CCmdIncrementVariable", attribute("Name", text("v")) + attribute("Value", "1"))});
    RecordingClient client;
    run(script({set("v", 1), element("CCmdRepeat", attribute("RepeatCount", "2") + attribute("AbortOnFailure", "1") +
                                                      asAttribute("CommandRepeat", body))}),
        client);
    EXPECT_EQ(client.heard(), "S");
    onPeer([] {});
    const auto kept = values->kept();
    ASSERT_EQ(kept.size(), 2u);
    // Both messages are still held here, so different addresses prove two objects rather than one
    // that was used again.
    EXPECT_NE(kept[0].get(), kept[1].get());
    EXPECT_EQ(kept[0]->getValue(), 1.0);
    EXPECT_EQ(kept[1]->getValue(), 2.0);
}

// One executer waits for CMsgValue {a, 1} on the peer thread; the other sends its variables.
TEST_F(MessageTraceCommandsTest, TwoExecutersExchangeAValueAndAnyDifferenceIsIgnored)
{
    RecordingClient waiter;
    CMDI::CCmdExecuter* waiting = startOnPeer(script({receive(0, valueMessage("a", "1"))}), waiter);
    awaitValueReceiver();
    RecordingClient wrongValue;
    run(script({set("a", 2), sendVariable("a")}), wrongValue);
    RecordingClient wrongName;
    run(script({set("b", 1), sendVariable("b")}), wrongName);
    // Sending succeeds as soon as somebody listens, even if that receiver then ignores the message
    // as not the one it expects.
    EXPECT_EQ(wrongValue.heard() + wrongName.heard(), "SS");
    // A tick is 10 ms of script time, so this is 1.5 seconds, longer than the timeout that the
    // next test lets run out.
    stepBoth(150);
    // TimeoutMs 0 waits without limit; the two near misses changed nothing.
    EXPECT_EQ(waiter.heard(), "");
    RecordingClient sender;
    run(script({set("a", 1), sendVariable("a")}), sender);
    EXPECT_EQ(sender.heard(), "S");
    awaitEndOnPeer(waiter);
    EXPECT_EQ(waiter.heard(), "S");
    // The client is a local of this test and is gone before TearDown runs, so the executer that
    // was given its address is ended here.
    onPeer([&] { waiting->terminate(); });
}

// 1000 ms at 10 ms a tick gives 100 ticks, with one more allowed for where the start falls within
// a tick. Running out is an ordinary failure without a trace line, whereas a command without a
// message names its reason.
TEST_F(MessageTraceCommandsTest, AWaitForAMessageRunsOutAfterItsTimeout)
{
    RecordingClient client;
    const int ticks = run(script({receive(1000, valueMessage("a", "1"))}), client);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_GE(ticks, 100);
    EXPECT_LE(ticks, 101);
    EXPECT_TRUE(linesOf("CCmdReceiveMsg").empty());

    RecordingClient none;
    run(script({receive(1000, "<Message TYPE=\"NULL\"></Message>")}), none);
    EXPECT_EQ(none.heard(), "F");
    EXPECT_EQ(linesOf("CCmdReceiveMsg"), std::vector<std::string>{"CCmdReceiveMsg: No Message!"});
}

// The expected field bound to a variable takes the variable's value at the start of the run.
TEST_F(MessageTraceCommandsTest, ABoundExpectationTakesTheVariableAtTheStart)
{
    RecordingClient waiter;
    const std::string expected = nested("Message", "CMsgValue", attribute("Name", text("a")) + "<Value ALIAS=\"want\">0</Value>");
    CMDI::CCmdExecuter* waiting =
        startOnPeer(script({set("want", 7), receive(-1, expected)}), waiter);
    awaitValueReceiver();
    // This message equals the literal 0 written in the script, so it would end the wait if the
    // binding to want were not applied.
    RecordingClient zero;
    run(script({set("a", 0), sendVariable("a")}), zero);
    onPeer([] {});
    EXPECT_EQ(waiter.heard(), "");
    RecordingClient seven;
    run(script({set("a", 7), sendVariable("a")}), seven);
    awaitEndOnPeer(waiter);
    EXPECT_EQ(waiter.heard(), "S");
    onPeer([&] { waiting->terminate(); });
}

// A variable of the peer's session copied from every CMsgValue that arrives after the first run.
TEST_F(MessageTraceCommandsTest, FieldsOfEveryReceivedMessageGoIntoTheirVariables)
{
    // Only Value carries an ALIAS, so of the message {x, 5} just the 5 reaches got.
    const std::string copying = element("CCmdReceiveMsgToVariable",
                                        nested("Message", "CMsgValue", attribute("Name", text("")) + "<Value ALIAS=\"got\">0</Value>"));
    RecordingClient copier;
    // The comparison waits without limit and keeps the script running while the copying goes on;
    // it starts with got at 0 and is met once 5 arrives.
    CMDI::CCmdExecuter* copyingExecuter = startOnPeer(
        script({set("got", 0), copying, element("CCmdCompareVariable", attribute("TimeoutMs", "-1") + attribute("Name1", text("got")) +
                                                            attribute("Comparison", text("==")) + attribute("Name2", text("5")))}),
        copier);
    awaitValueReceiver();
    EXPECT_EQ(copier.heard(), "");
    RecordingClient sender;
    run(script({set("x", 5), sendVariable("x")}), sender);
    awaitEndOnPeer(copier);
    EXPECT_EQ(copier.heard(), "S");
    double got = 0.0;
    // The session is read on its own thread, and before terminate, while the finished script's
    // variables are still there.
    onPeer([&] { copyingExecuter->getSession()->getVariableContext(false)->getVariable("got", got); });
    EXPECT_EQ(got, 5.0);
    onPeer([&] { copyingExecuter->terminate(); });

    lines.clear();
    RecordingClient unbound;
    run(script({element("CCmdReceiveMsgToVariable", valueMessage("a", "1"))}), unbound);
    EXPECT_EQ(unbound.heard(), "F");
    EXPECT_EQ(linesOf("CCmdReceiveMsgToVariable"),
              std::vector<std::string>{"CCmdReceiveMsgToVariable: No ALIAS-Attributes defined for Message!"});
}

// Whole numbers print without decimals and others with two, so 12.345 becomes "12.35"; 3e9 is
// whole but beyond a signed 32-bit integer and gets decimals too. In a plain variable list each
// value has four decimals and a blank, and a word that is no variable stays as text. In a quoted
// list, 'Speed: 'one' rpm' gives "Speed: 1 rpm", and text after an unclosed quote is dropped.
TEST_F(MessageTraceCommandsTest, TraceLinesAndScriptOutputCarryTheTextsAndTheSessionId)
{
    onPeer([&] { outputs = std::make_unique<OutputKeeper>(); });
    RecordingClient client;
    std::uint32_t sessionId = 0;
    CMDI::CCmdExecuter* executer = loaded(script({
        element("CCmdTrace", attribute("Level", text("Debug")) + attribute("Text", text("hello"))),
        element("CCmdTrace", attribute("Level", text("Warning")) + attribute("Text", text("careful"))),
        set("speed", 12), traceVariable("Speed", "speed", "rpm"),
        set("speed", 12.345), traceVariable("Speed", "speed", "rpm", "Error"),
        set("speed", 0.1), traceVariable("Speed", "speed", "rpm"),
        set("speed", 3e9), traceVariable("Speed", "speed", "rpm"),
        set("speed", -4), traceVariable("Speed", "speed", ""),
        set("one", 1), set("half", 2.5), traceVariables("one  half  word "), traceVariables("   "),
        traceVariables("'Speed: 'one' rpm'"), traceVariables("'Speed: 'half' rpm'"),
        traceVariables("'a'one'unclosed"), set("big", 3e9), traceVariables("'big'"),
    }));
    // Started by hand rather than with run(), because the session id that execute returns is
    // needed for the comparison below.
    onScriptThread([&] { sessionId = executer->execute(&client, true); });
    settle();
    EXPECT_EQ(client.heard(), "S");
    const std::vector<std::string> texts = {
        "hello", "careful", "Speed 12 rpm", "Speed 12.35 rpm", "Speed 0.10 rpm", "Speed 3000000000.00 rpm", "Speed -4 ",
        "1.0000 2.5000 word ", "", "Speed: 1 rpm", "Speed: 2.5000  rpm", "a1", "3000000000.0000 ",
    };
    std::vector<std::string> traced;
    for (const std::string className : {"CCmdTrace", "CCmdTraceVariable", "CCmdTraceVariables"}) {
        for (const std::string& line : linesOf(className)) traced.push_back(line.substr(className.size() + 2));
    }
    // The lines were gathered class by class, which loses their order across classes, so both
    // sides are sorted and only the contents are compared.
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    std::sort(traced.begin(), traced.end());
    EXPECT_EQ(traced, sorted);
    // A script's Debug level arrives as Info.
    EXPECT_EQ(levelOf("CCmdTrace: hello"), TCSI::Level::Info);
    EXPECT_EQ(levelOf("CCmdTrace: careful"), TCSI::Level::Warning);
    EXPECT_EQ(levelOf("CCmdTraceVariable: Speed 12.35 rpm"), TCSI::Level::Error);

    onPeer([] {});
    std::vector<std::pair<std::int32_t, std::string>> expected;
    for (const std::string& text : texts) expected.emplace_back(static_cast<std::int32_t>(sessionId), text);
    // Compared unsorted: the output messages come in the order of the script, each with the id of
    // the session that ran it.
    EXPECT_EQ(outputs->outputs(), expected);
}

// Two failures are told apart: x gives the first script a variable context that lacks the wanted
// name, while the second script sets nothing and has no context at all.
TEST_F(MessageTraceCommandsTest, TracingAMissingVariableFailsAndSendsNothing)
{
    onPeer([&] { outputs = std::make_unique<OutputKeeper>(); });
    RecordingClient client;
    run(script({set("x", 1), traceVariable("Speed", "never", "rpm")}), client);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_EQ(linesOf("CCmdTraceVariable"), std::vector<std::string>{"CCmdTraceVariable: Context contains no variable: never"});
    RecordingClient noStore;
    run(script({traceVariables("x")}), noStore);
    EXPECT_EQ(noStore.heard(), "F");
    EXPECT_EQ(linesOf("CCmdTraceVariables"), std::vector<std::string>{"CCmdTraceVariables: error context"});
    onPeer([] {});
    EXPECT_TRUE(outputs->outputs().empty());

    // A line longer than the buffer is cut to 99 characters.
    const std::string longText(150, 'x');
    RecordingClient cut;
    run(script({set("x", 1), traceVariable(longText, "x", "rpm")}), cut);
    EXPECT_EQ(cut.heard(), "S");
    // The trace was not cleared, so the first line is the earlier failure and the second is the
    // cut one. The label alone fills the buffer, which leaves no room for the value or "rpm".
    ASSERT_EQ(linesOf("CCmdTraceVariable").size(), 2u);
    EXPECT_EQ(linesOf("CCmdTraceVariable")[1], "CCmdTraceVariable: " + std::string(99, 'x'));
}

// The log line collects the pieces of every log command up to the one that ends it, and goes
// to the file log under that command's file name; writing the log puts it in a file with CR LF.
TEST_F(MessageTraceCommandsTest, LoggedVariablesMakeOneLineOfTheNamedFile)
{
    TCS::CLogToFileController* controller = nullptr;
    // The controller is made, started and later deleted on the script thread.
    onScriptThread([&] {
        controller = new TCS::CLogToFileController(thread);
        controller->startBehavior();
    });
    settle();
    // Both hooks capture the local controller by reference, so they must be taken out again before
    // it is deleted.
    lines.fileWriter = [&](const char* fileName) { return TCSI::CTraceWriterPtr(new TCS::CLogToFileWriter(fileName, controller)); };
    lines.logToFile = [&] { return controller->isEnabled(); };

    // The three commands add "1, 2.50, ", then "[2.50]", then "1, 3000000000.00, word ". Only the
    // last ends the line, so first.log and ignored.log are never used as names.
    const std::string logging = script({set("one", 1), set("half", 2.5), logVariables("first.log", "one half", false),
                                        logVariables("ignored.log", "'['half']'", false), set("big", 3e9), logVariables("vars.log", "one big word", true)});
    // The controller is not enabled yet, so the first log command fails and the script stops
    // there, which is why just one line is traced.
    RecordingClient refused;
    run(logging, refused);
    EXPECT_EQ(refused.heard(), "F");
    EXPECT_EQ(linesOf("CCmdLogVariables"), std::vector<std::string>{"CCmdLogVariables: error context"});

    controller->setEnabled(true);
    RecordingClient client;
    run(logging, client);
    EXPECT_EQ(client.heard(), "S");
    // One entry for three commands, and nothing left over from the refused run.
    EXPECT_EQ(controller->getEntryCount(), 1u);
    std::filesystem::create_directories(root / "logs");
    std::unique_ptr<LogSender> sender;
    onScriptThread([&] { sender = std::make_unique<LogSender>(); });
    // The file appears only on this request, which names the folder and the log to write; the
    // folder was created beforehand.
    onScriptThread([&] { sender->send(std::string("logs"), std::string("vars.log")); });
    settle();
    EXPECT_EQ(testing_support::readFile(root / "logs" / "vars.log"), "1, 2.50, [2.50]1, 3000000000.00, word \r\n");

    // A file outside the data root is refused by the file log; the script goes on.
    RecordingClient outside;
    run(script({set("one", 1), logVariables("../escape.log", "one", true)}), outside);
    EXPECT_EQ(outside.heard(), "S");
    onScriptThread([&] { sender->send(std::string("logs"), std::string("../escape.log")); });
    settle();
    // Seen from the logs folder, "../escape.log" would land directly in root, so that place is
    // checked along with base.
    EXPECT_FALSE(std::filesystem::exists(base / "escape.log"));
    EXPECT_FALSE(std::filesystem::exists(root / "escape.log"));

    // The hooks go first, since after the deletion they would reach a controller that no longer
    // exists.
    lines.fileWriter = nullptr;
    lines.logToFile = nullptr;
    onScriptThread([&] {
        sender.reset();
        delete controller;
    });
}

TEST_F(MessageTraceCommandsTest, TheOutputMessageIsMadeByNameFromAPoolOf32)
{
    // Creating by name works from the factory's register, so the class is entered there first.
    CMDI::CMsgCMDOutput::registerClass();
    MSGI::IMessage* made = MSGI::IMsgFactory::getInstance().create("CMsgCMDOutput");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getClassName(), "CMsgCMDOutput");
    EXPECT_EQ(&made->getChannel(), &CMDI::CMsgCMDOutput::getClassChannel());
    // Taking and dropping one reference gives the created message back.
    made->addRef();
    made->release();
    const MMU::CUntypedMemPool& pool = CMDI::CMsgCMDOutput::getPool();
    // The sum of free and used blocks is the pool's size, whatever number of messages happens to
    // be in use.
    EXPECT_EQ(pool.getFreeCount() + pool.getUsedCount(), 32u);
    const CMDI::CMsgCMDOutput output(7, "line");
    EXPECT_EQ(output.getSessionId(), 7);
    EXPECT_EQ(output.getText(), "line");
}

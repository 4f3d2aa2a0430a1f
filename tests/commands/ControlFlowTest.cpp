// The outcomes of the control-flow commands, run as scripts on the stepped tick.
#include "CommandTesting.h"

using namespace command_testing;

namespace {

// Runs short XML command scripts and checks how they end, how many clock ticks they take and which
// probes ran. The helpers build element text for a timeout, a probe in a named slot and a repeat,
// and the table in the test combines them into rows. For each row the test wraps the commands in
// one composite, runs it with a fresh client and compares the results with the row. The probe log
// is shared between rows, so it is cleared before each run.
std::string timeoutElement(std::int32_t ms)
{
    return "<TimeoutMs>" + std::to_string(ms) + "</TimeoutMs>";
}

// The name is the slot of the parent command, such as CommandRepeat or CommandCatch. The extra
// text lands inside the probe after its Value, which is how rows add FailRuns or FailFrom.
std::string probeIn(const std::string& name, std::int32_t value, const std::string& more = "")
{
    return nested(name, "CCmdTSTProbe", "<Value>" + std::to_string(value) + "</Value>" + more);
}

// A count of 0 repeats without end, so its row needs a probe that fails: with FailFrom 4 and abort
// on, the fourth run ends the repeat.
std::string repeat(std::int32_t count, bool abort, const std::string& body)
{
    return element("CCmdRepeat", "<RepeatCount>" + std::to_string(count) + "</RepeatCount><AbortOnFailure>" +
                                     (abort ? "1" : "0") + "</AbortOnFailure>" + body);
}

struct Case {
    const char* what;
    std::vector<std::string> commands;
    char outcome;
    // Both bounds are inclusive. A tick is 10 ms, so the 500 ms wait may take 50 or 51 ticks.
    int minTicks;
    int maxTicks;
    std::vector<std::int32_t> probes;  // the probe values that ran, in order
};

}  // namespace

class ControlFlowTest : public CommandTest {};

TEST_F(ControlFlowTest, EachCommandEndsAsItsRulesSay)
{
    const std::string fail = element("CCmdFail");
    // In the failing parallel, Command1 fails at once but the 50 ms wait keeps the command open
    // for 5 or 6 ticks; probe 9 must not run after it. Without abort, a repeat ends as its last
    // run did: over three runs FailRuns 2 gives S and FailFrom 3 gives F. Both log 7 three times,
    // because a failing probe still logs its value.
    const std::vector<Case> cases = {
        {"an empty composite", {}, 'S', 0, 0, {}},
        {"a composite stops at the first failure", {probe(1), fail, probe(3)}, 'F', 0, 0, {1}},
        {"a parallel without commands", {element("CCmdParallel")}, 'S', 0, 0, {}},
        {"a parallel fails once both have ended",
         {element("CCmdParallel", nested("Command1", "CCmdFail") + nested("Command2", "CCmdWait", timeoutElement(50))), probe(9)},
         'F', 5, 6, {}},
        {"a parallel of two that succeed", {element("CCmdParallel", probeIn("Command1", 1) + probeIn("Command2", 2))}, 'S', 0, 0, {1, 2}},
        {"a parallel with only its second command", {element("CCmdParallel", nested("Command2", "CCmdFail"))}, 'F', 0, 0, {}},
        {"a repeat of three", {repeat(3, false, probeIn("CommandRepeat", 7))}, 'S', 0, 0, {7, 7, 7}},
        {"a repeat whose last run succeeds", {repeat(3, false, probeIn("CommandRepeat", 7, "<FailRuns>2</FailRuns>"))}, 'S', 0, 0, {7, 7, 7}},
        {"a repeat whose last run fails", {repeat(3, false, probeIn("CommandRepeat", 7, "<FailFrom>3</FailFrom>"))}, 'F', 0, 0, {7, 7, 7}},
        {"a repeat that aborts at the first failure", {repeat(3, true, probeIn("CommandRepeat", 7, "<FailRuns>1</FailRuns>"))}, 'F', 0, 0, {7}},
        {"an endless repeat that aborts", {repeat(0, true, probeIn("CommandRepeat", 7, "<FailFrom>4</FailFrom>"))}, 'F', 0, 0, {7, 7, 7, 7}},
        {"a repeat without a command", {repeat(3, true, "")}, 'S', 0, 0, {}},
        {"a conditional whose check fails without a branch for it",
         {element("CCmdConditional", nested("CommandCheck", "CCmdFail") + probeIn("CommandSuccessful", 1))}, 'S', 0, 0, {}},
        {"a conditional whose check fails", {element("CCmdConditional", nested("CommandCheck", "CCmdFail") + probeIn("CommandFailed", 2))}, 'S', 0, 0, {2}},
        {"a conditional whose chosen branch fails",
         {element("CCmdConditional", probeIn("CommandCheck", 1) + nested("CommandSuccessful", "CCmdFail") + probeIn("CommandFailed", 3))},
         'F', 0, 0, {1}},
        {"a conditional without a check", {element("CCmdConditional", probeIn("CommandSuccessful", 1) + probeIn("CommandFailed", 2))}, 'S', 0, 0, {}},
        {"a try whose catch succeeds", {element("CCmdTryCatch", nested("CommandTry", "CCmdFail") + probeIn("CommandCatch", 4))}, 'S', 0, 0, {4}},
        {"a failing try without a catch", {element("CCmdTryCatch", nested("CommandTry", "CCmdFail"))}, 'S', 0, 0, {}},
        {"a try whose catch fails", {element("CCmdTryCatch", nested("CommandTry", "CCmdFail") + nested("CommandCatch", "CCmdFail"))}, 'F', 0, 0, {}},
        {"a try that succeeds skips the catch", {element("CCmdTryCatch", probeIn("CommandTry", 5) + probeIn("CommandCatch", 6))}, 'S', 0, 0, {5}},
        {"a wait of 0", {element("CCmdWait", timeoutElement(0))}, 'S', 0, 0, {}},
        {"a wait of -1", {element("CCmdWait", timeoutElement(-1)), probe(1)}, 'F', 0, 0, {}},
        {"a wait of 500 ms", {element("CCmdWait", timeoutElement(500))}, 'S', 50, 51, {}},
        {"CCmdFail", {fail}, 'F', 0, 0, {}},
        {"CCmdXXXYYY", {element("CCmdXXXYYY", "<MyArgument>5</MyArgument>")}, 'S', 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCmdTSTProbe::clear();
        RecordingClient client;
        std::string text = "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"" +
                           std::to_string(c.commands.size()) + "\">";
        for (const std::string& command : c.commands) text += command;
        text += "</Commands></CCmdComposite></OBJECT>";
        const int ticks = run(text, client);
        // The whole heard text is compared, so an end reported twice fails here just as a wrong
        // letter does.
        EXPECT_EQ(client.heard(), std::string(1, c.outcome));
        EXPECT_GE(ticks, c.minTicks);
        EXPECT_LE(ticks, c.maxTicks);
        EXPECT_EQ(CCmdTSTProbe::values(), c.probes);
        for (std::uint32_t id : client.threadIds()) EXPECT_EQ(id, thread->getOSThreadId());
    }
}

// The executer: scripts from archives made with the zip tool, from files on devices and from
// text; load errors, the trace of a run, aborting and terminating from other threads, and the
// start-up run over an archive.
#include "CommandTesting.h"

#include "commands/CMDI/CScriptPath.h"

using namespace command_testing;
using testing_support::runIn;
using testing_support::writeFile;

namespace {

// The wait keeps the script running over several steps, the second command succeeds at once and
// the last one fails, so one run shows a pending, a successful and a failed command.
const std::string waitFiftyThenFail = script({element("CCmdWait", "<TimeoutMs>50</TimeoutMs>"),
                                              element("CCmdXXXYYY", "<MyArgument>1</MyArgument>"), element("CCmdFail")});

}  // namespace

// Executers are created, loaded and executed on the script thread, while the tests drive time and
// look at results from their own. An executer that is still alive at the end of a test is given to
// terminate.
class CCmdExecuterTest : public CommandTest {
protected:
    // A zip archive in the data root, made by the zip tool from the members given.
    void archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members)
    {
        // The members lie in a folder of their own beside the archive, so their names in the
        // archive carry no path and they cannot be mistaken for files in the root.
        const std::filesystem::path folder = root / (name + ".members");
        std::filesystem::create_directories(folder);
        std::string list;
        for (const auto& [member, text] : members) {
            writeFile(folder / member, text);
            list += " '" + member + "'";
        }
        // The quotes keep the shell from reading special characters in member names; a name
        // holding a single quote would break the command. A failing ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(runIn(folder, "zip -q -X ../" + name + list));
    }
    // A null executer is created here and handed back; one passed in is loaded again. After a
    // failed load the executer still exists, and the caller has to terminate it.
    bool loadInto(CMDI::CCmdExecuter*& executer, const std::string& path)
    {
        bool good = false;
        // The lambda writes to locals of this method, so this relies on onScriptThread returning
        // only after the lambda has run.
        onScriptThread([&] {
            if (executer == nullptr) executer = new CMDI::CCmdExecuter;
            good = executer->loadScript(path);
        });
        return good;
    }
    // May be called from the test's thread. The executer is deleted on its own thread while things
    // settle, so the pointer must not be used afterwards.
    void terminate(CMDI::CCmdExecuter* executer)
    {
        executer->terminate();
        settle();
    }
};

TEST_F(CCmdExecuterTest, AScriptOfAnArchiveRunsWithItsStartsAndEndsTracedOnTheChannelOfItsPath)
{
    archive("scripts.zip", {{"seq.xml", waitFiftyThenFail}});
    CMDI::CCmdExecuter* executer = nullptr;
    ASSERT_TRUE(loadInto(executer, "scripts.zip|seq.xml"));
    ASSERT_NE(executer->getTraceChannel(), nullptr);
    EXPECT_STREQ(executer->getTraceChannel()->getName(), "scripts.zip|seq.xml");
    // A new channel lets only errors through. Without raising the level before the run, the start
    // and success lines expected below would not be recorded.
    EXPECT_EQ(executer->getTraceChannel()->getLevel(), TCSI::Level::Error);
    executer->getTraceChannel()->setLevel(TCSI::Level::Info);

    RecordingClient client;
    onScriptThread([&] { executer->execute(&client, false); });
    // The wait of 50 ms must still be pending after four steps and over after six; the other two
    // commands take no time of their own, so the failure is heard in the same two steps.
    step(4);
    EXPECT_EQ(client.heard(), "");
    step(2);
    EXPECT_EQ(client.heard(), "F");
    // The composite stands at the margin and its commands three spaces further in. Attributes
    // follow the class name as Name=value, and CCmdFail has none to show.
    EXPECT_EQ(lines.texts("scripts.zip|seq.xml"), (std::vector<std::string>{
                                                       "executing:  CCmdComposite",
                                                       "   executing:  CCmdWait  TimeoutMs=50 ",
                                                       "   successful: CCmdWait  TimeoutMs=50 ",
                                                       "   executing:  CCmdXXXYYY  MyArgument=1 ",
                                                       "   successful: CCmdXXXYYY  MyArgument=1 ",
                                                       "   executing:  CCmdFail",
                                                       "   failed:     CCmdFail",
                                                       "failed:     CCmdComposite",
                                                   }));
    // At level 3 only the failed lines; at 2 none. A second run keeps the indentation.
    for (const auto& [level, expected] : std::vector<std::pair<std::int32_t, std::vector<std::string>>>{
             {TCSI::Level::Warning, {"   failed:     CCmdFail", "failed:     CCmdComposite"}}, {TCSI::Level::Error, {}}}) {
        // Cleared so that each pass compares only the lines of its own run.
        lines.clear();
        executer->getTraceChannel()->setLevel(level);
        onScriptThread([&] { executer->execute(&client, false); });
        step(6);
        EXPECT_EQ(lines.texts("scripts.zip|seq.xml"), expected);
    }
    // The same client hears one F from the first run and one from each of the two passes, so an
    // executer started with false can be executed again after it has ended.
    EXPECT_EQ(client.heard(), "FFF");
    terminate(executer);
}

TEST_F(CCmdExecuterTest, AnUnregisteredClassFailsTheLoadWithTheFactorysLineAndThePath)
{
    // The unknown class stands between two known ones: a single command that cannot be created
    // fails the whole script, not just that command.
    archive("scripts.zip", {{"bad.xml", script({element("CCmdWait", "<TimeoutMs>50</TimeoutMs>"),
                                                element("CCmdTSTUnknown"), element("CCmdFail")})}});
    CMDI::CCmdExecuter* executer = nullptr;
    EXPECT_FALSE(loadInto(executer, "scripts.zip|bad.xml"));
    EXPECT_EQ(lines.texts("CMDI"), (std::vector<std::string>{
                                       "CMDI::ICmdFactory: no class creator registered for class: CCmdTSTUnknown",
                                       "Failed to load: scripts.zip|bad.xml",
                                   }));
    // The reader reports from the inside out: first the element, then the item, then the
    // collection that held it.
    EXPECT_EQ(lines.texts("SERI"), (std::vector<std::string>{
                                       "CXMLENV2ObjStreamer failed create CComplexAttribute: Element",
                                       "Failed to read a ComplexCollection-Item of Commands",
                                       "Failed to read in ComplextCollection Commands",
                                   }));
    // The channel comes with a successful load, so there is none to ask for here.
    EXPECT_EQ(executer->getTraceChannel(), nullptr);
    terminate(executer);
}

TEST_F(CCmdExecuterTest, ScriptsThatCannotBeReadFailToLoad)
{
    // The good member makes each path below fail for one reason: the first lacks only its member,
    // the second only its archive.
    archive("scripts.zip", {{"ok.xml", script({probe(1)})}});
    const struct {
        const char* what;
        std::string text;
    } texts[] = {
        {"a missing mandatory attribute", script({element("CCmdWait")})},
        {"another root element", "<OBJECT><CCmdParallel ID=\"0\" VERSION=\"0\"></CCmdParallel></OBJECT>"},
        {"malformed XML", "<OBJECT><CCmdComposite><Commands SIZE=\"1\"></OBJECT>"},
        {"a class name in other letter case", script({element("CCmdwait", "<TimeoutMs>1</TimeoutMs>")})},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.what);
        lines.clear();
        // Starts as true, so the check below holds only if the load really reports its failure.
        bool good = true;
        CMDI::CCmdExecuter* executer = loaded(t.text, &good);
        EXPECT_FALSE(good);
        const std::vector<std::string> cmdi = lines.texts("CMDI");
        // Stops the test before back() is called on an empty vector.
        ASSERT_FALSE(cmdi.empty());
        // What comes before this line depends on what is wrong with the text, so only the last
        // line is fixed.
        EXPECT_EQ(cmdi.back(), "Failed to load in ScriptString");
        terminate(executer);
    }
    for (const char* path : {"scripts.zip|missing.xml", "missing.zip|ok.xml", "missing.xml"}) {
        lines.clear();
        CMDI::CCmdExecuter* executer = nullptr;
        EXPECT_FALSE(loadInto(executer, path)) << path;
        EXPECT_EQ(lines.texts("CMDI"), std::vector<std::string>{std::string("Failed to load: ") + path});
        terminate(executer);
    }
}

TEST_F(CCmdExecuterTest, AttributeElementsMatchInAnyOrderAndLetterCase)
{
    RecordingClient client;
    // Attribute names may differ in letter case, unlike class names, where CCmdwait fails the load
    // in the test above.
    run(script({element("CCmdTSTProbe", "<flag>1</flag><VALUE>4</VALUE>")}), client);
    EXPECT_EQ(client.heard(), "S");
    // Checked with ASSERT because the next two checks index the first run.
    ASSERT_EQ(CCmdTSTProbe::runs().size(), 1u);
    EXPECT_EQ(CCmdTSTProbe::runs()[0].value, 4);
    EXPECT_TRUE(CCmdTSTProbe::runs()[0].flag);
}

TEST_F(CCmdExecuterTest, ASecondLoadReplacesTheScriptAndKeepsTheFirstChannel)
{
    archive("scripts.zip", {{"one.xml", script({probe(1)})}, {"two.xml", script({probe(2)})}});
    CMDI::CCmdExecuter* executer = nullptr;
    ASSERT_TRUE(loadInto(executer, "scripts.zip|one.xml"));
    // The first successful load names the channel. Later loads keep the same object and name while
    // getScriptPath follows the newest script, so the two paths differ from the second load on.
    TCSI::CTraceChannel* channel = executer->getTraceChannel();
    ASSERT_TRUE(loadInto(executer, "scripts.zip|two.xml"));
    EXPECT_EQ(executer->getTraceChannel(), channel);
    EXPECT_STREQ(channel->getName(), "scripts.zip|one.xml");
    EXPECT_EQ(executer->getScriptPath(), "scripts.zip|two.xml");
    RecordingClient client;
    // With true the executer goes away by itself when the script ends, so this test does not
    // terminate it.
    onScriptThread([&] { executer->execute(&client, true); });
    settle();
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{2});
}

TEST_F(CCmdExecuterTest, ScriptPathsSplitAtTheirFirstBackslashBeforeAnyMemberName)
{
    const struct {
        const char* path;
        const char* device;
        const char* file;
    } cases[] = {
        {"startupscripts.zip|_action_startusc.xml", "V:", "startupscripts.zip|_action_startusc.xml"},
        {"PC_CARD\\b.xml", "PC_CARD\\", "b.xml"},
        {"PC_CARD\\AppData\\autorun.xml", "PC_CARD\\", "AppData\\autorun.xml"},
        {"scripts.zip|sub\\a.xml", "V:", "scripts.zip|sub\\a.xml"},
        {"V:\\scripts.zip|a.xml", "V:\\", "scripts.zip|a.xml"},
        {"plain.xml", "V:", "plain.xml"},
    };
    for (const auto& c : cases) {
        CMDI::CScriptPath parts;
        ASSERT_TRUE(CMDI::CScriptPath::split(c.path, parts)) << c.path;
        EXPECT_EQ(parts.device, c.device) << c.path;
        EXPECT_EQ(parts.file, c.file) << c.path;
    }
}

TEST_F(CCmdExecuterTest, PathsThatWouldLeaveTheDataRootAreRefused)
{
    // A script just outside the root, and one of the same name inside it.
    writeFile(root.parent_path() / "outside.xml", script({probe(1)}));
    // If the loader merely dropped the leading dots, it would find this file and the load would
    // succeed, which the checks below would notice.
    writeFile(root / "outside.xml", script({probe(2)}));
    // Steps upwards are counted along the path: in PC_CARD\..\..\outside.xml the first one only
    // undoes PC_CARD, and the second leaves the root.
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"..\\outside.xml", "leaves the data root"},
        {"PC_CARD\\..\\..\\outside.xml", "leaves the data root"},
        {"/tmp/outside.xml", "leaves the data root"},
        {"C:\\outside.xml", "leaves the data root"},
        {"..\\scripts.zip|a.xml", "leaves the data root"},
    };
    for (const auto& c : cases) {
        lines.clear();
        CMDI::CCmdExecuter* executer = nullptr;
        EXPECT_FALSE(loadInto(executer, c.path)) << c.path;
        // The refusal gives the reason and the usual load failure follows it, so a caller that
        // looks only for the latter still finds it.
        EXPECT_EQ(lines.texts("CMDI"), (std::vector<std::string>{
                                           std::string("Script path refused, it ") + c.reason + ": " + c.path,
                                           std::string("Failed to load: ") + c.path,
                                       }));
        terminate(executer);
    }
}

TEST_F(CCmdExecuterTest, ScriptFilesLoadFromDevicesArchivesAndNestedFromFiles)
{
    archive("scripts.zip", {{"inner.xml", script({probe(3)})}});
    std::filesystem::create_directories(root / "PC_CARD");
    writeFile(root / "PC_CARD" / "b.xml", script({probe(2)}));
    // This script runs itself without end; only the limit on nesting stops it.
    writeFile(root / "loop.xml", script({element("CCmdFromFile", "<FileName>\"loop.xml\"</FileName>")}));
    const std::string fromFile = "CCmdFromFile";
    // The loop must stay the last case: the lines are cleared at the start of each case, and the
    // check after the loop looks for the nesting line in what the last one left. The first file
    // name goes into the script text with two backslashes, while the direct load at the end of the
    // test passes one.
    const struct {
        const char* fileName;
        char outcome;
        std::vector<std::int32_t> probes;
        const char* line;  // the last CMDI line at level 2
    } cases[] = {
        {"PC_CARD\\\\b.xml", 'S', {2}, nullptr},
        {"scripts.zip|inner.xml", 'S', {3}, nullptr},
        {"nothere.xml", 'F', {}, "Failed to load: nothere.xml"},
        {"loop.xml", 'F', {}, "Failed to load: loop.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        // The probe's runs are shared by all executers, so those of the case before must go first.
        CCmdTSTProbe::clear();
        lines.clear();
        RecordingClient client;
        // The named file is read when its command runs, not when the outer script loads. So probe
        // 1 has run in every case, even where the file cannot be loaded and the client hears F.
        run(script({probe(1), element(fromFile, std::string("<FileName>\"") + c.fileName + "\"</FileName>")}), client);
        EXPECT_EQ(client.heard(), std::string(1, c.outcome));
        std::vector<std::int32_t> expected{1};
        expected.insert(expected.end(), c.probes.begin(), c.probes.end());
        EXPECT_EQ(CCmdTSTProbe::values(), expected);
        std::vector<std::string> errors;
        for (const auto& line : lines.lines()) {
            // Other levels may add lines of their own, such as the one about nesting, so only
            // errors of this channel are compared.
            if (line.channel == TCSI::CTraceChannel::computeHashId("CMDI") && line.level == TCSI::Level::Error) errors.push_back(line.text);
        }
        if (c.line == nullptr) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.back(), c.line);
        }
    }
    // The loop ends where files nest too deep.
    bool seen = false;
    for (const auto& line : lines.texts("CMDI")) seen = seen || line == "Script files nested deeper than 16: loop.xml";
    EXPECT_TRUE(seen);

    // The executer reads from a device too.
    CMDI::CCmdExecuter* executer = nullptr;
    ASSERT_TRUE(loadInto(executer, "PC_CARD\\b.xml"));
    terminate(executer);
}

TEST_F(CCmdExecuterTest, AbortFromAnotherThreadEndsTheScriptAsFailedAndTheExecuterGoesOnItsThread)
{
    // Zero stands for not yet deleted. The context stores the id of the thread that deletes it,
    // which the test reads from its own thread.
    std::atomic<std::uint32_t> deletedOn{0};
    // Longer than one lap of the message timer.
    CMDI::CCmdExecuter* executer = loaded(script({element("CCmdWait", "<TimeoutMs>1000000</TimeoutMs>"), probe(1)}));
    RecordingClient client;
    onScriptThread([&] {
        // The context goes away with the session, so its deletion shows when and on which thread
        // the executer was taken down.
        executer->getSession()->addContext(new WatchedContext(deletedOn));
        executer->getSession()->getVariableContext(true)->setVariable("count", 1.0);
        executer->execute(&client, true);
    });
    // Lets the script get into its wait, so that the variables and the abort reach it while it
    // runs.
    step(3);
    // A variable the session lacks is not made; one it has is set.
    executer->setSessionVariable("other", 5.0);
    executer->setSessionVariable("count", 2.0);
    settle();
    double value = 0.0;
    onScriptThread([&] {
        EXPECT_FALSE(executer->getSession()->getVariableContext(false)->getVariable("other", value));
        EXPECT_TRUE(executer->getSession()->getVariableContext(false)->getVariable("count", value));
    });
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(client.heard(), "");

    // This session has no variable of that name, so the request ends the script instead of setting
    // a value.
    executer->setSessionVariable("$abort", 1.0);
    settle();
    EXPECT_EQ(client.heard(), "F");
    // The abort came from the test's thread, yet the deletion happened on the script thread. The
    // executer was started with true and is gone by now, so it must not be terminated.
    EXPECT_EQ(deletedOn.load(), thread->getOSThreadId());
    // The probe stands after the wait, and an aborted script does not go on to it.
    EXPECT_TRUE(CCmdTSTProbe::runs().empty());
}

TEST_F(CCmdExecuterTest, AnAbortAfterTheEndChangesNothingAndAVariableNamedAbortIsSet)
{
    CMDI::CCmdExecuter* executer = loaded(script({probe(1)}));
    RecordingClient client;
    // Started with false, the executer outlives its script, so the late abort still has an object
    // to reach.
    onScriptThread([&] { executer->execute(&client, false); });
    settle();
    EXPECT_EQ(client.heard(), "S");
    executer->setSessionVariable("$abort", 1.0);
    settle();
    EXPECT_EQ(client.heard(), "S");

    CMDI::CCmdExecuter* other = loaded(script({element("CCmdWait", "<TimeoutMs>100</TimeoutMs>")}));
    RecordingClient second;
    onScriptThread([&] {
        // Declaring the variable before the run is what turns the later request into a plain
        // assignment.
        other->getSession()->getVariableContext(true)->setVariable("$abort", 0.0);
        other->execute(&second, true);
    });
    other->setSessionVariable("$abort", 1.0);
    settle();
    // Eleven steps carry the script past its wait of 100 ms. It then ends as successful, which
    // shows that the assignment did not abort it.
    step(11);
    EXPECT_EQ(second.heard(), "S");
    // Only the first executer is left; the other was started with true and went at its end.
    terminate(executer);
}

// A script that declares "$abort" takes every abort itself; ending it as failed does not go
// through that variable: its client hears the failure at once, and only once.
TEST_F(CCmdExecuterTest, EndingAsFailedEndsAScriptWhoseOwnAbortVariableTakesTheAbort)
{
    CMDI::CCmdExecuter* executer = loaded(script({element("CCmdWait", "<TimeoutMs>1000000</TimeoutMs>"), probe(1)}));
    RecordingClient client;
    onScriptThread([&] {
        // With the variable declared, setting it cannot end the script, and the wait is far too
        // long to run out during the test.
        executer->getSession()->getVariableContext(true)->setVariable("$abort", 0.0);
        executer->execute(&client, false);
    });
    step(3);
    executer->setSessionVariable("$abort", 1.0);
    settle();
    EXPECT_EQ(client.heard(), "") << "the script's own variable took the abort";
    // endAsFailed is called on the script thread and tells the client before it returns, so the
    // first check stands between the two calls. The second call finds the script already ended and
    // adds nothing.
    onScriptThread([&] {
        executer->endAsFailed();
        EXPECT_EQ(client.heard(), "F");
        executer->endAsFailed();
    });
    // Gives a late second notice the chance to arrive before the client is checked again.
    settle();
    EXPECT_EQ(client.heard(), "F");
    EXPECT_TRUE(CCmdTSTProbe::runs().empty());
    terminate(executer);
}

TEST_F(CCmdExecuterTest, TerminateFromAnotherThreadSilencesTheClientAndDeletesEverythingOnTheExecutersThread)
{
    std::atomic<std::uint32_t> deletedOn{0};
    // A repeat count of 0 goes on without end, so only terminate can stop this script.
    CMDI::CCmdExecuter* executer = loaded(script({element("CCmdRepeat", "<RepeatCount>0</RepeatCount><AbortOnFailure>0</AbortOnFailure>"
                                                                            "<CommandRepeat TYPE=\"CCmdTSTProbe\"><Value>1</Value></CommandRepeat>")}));
    RecordingClient client;
    onScriptThread([&] {
        executer->getSession()->addContext(new WatchedContext(deletedOn));
        executer->execute(&client, false);
    });
    // More than a hundred runs show that the repeat is in full swing when it is terminated.
    ASSERT_TRUE(testing_support::eventually([] { return CCmdTSTProbe::runs().size() > 100; }));
    // Joined at once, so the captured pointer outlives the thread that uses it.
    std::thread([&] { executer->terminate(); }).join();
    // terminate may return before the work is done, so the test waits for the context's deletion
    // instead of checking it straight away.
    ASSERT_TRUE(testing_support::eventually([&] { return deletedOn.load() != 0; }));
    EXPECT_EQ(deletedOn.load(), thread->getOSThreadId());
    // Counted after the deletion: a repeat that was still alive would raise the number while
    // things settle.
    const std::size_t runs = CCmdTSTProbe::runs().size();
    settle();
    EXPECT_EQ(CCmdTSTProbe::runs().size(), runs);
    // A terminated script reports neither success nor failure, unlike an aborted one, whose client
    // hears F.
    EXPECT_EQ(client.heard(), "");
}

TEST_F(CCmdExecuterTest, TheStartUpRunStartsTheXmlEntriesNotBeginningWithAnUnderscoreInArchiveOrder)
{
    // Each entry tests one rule: b and a run, _c is left out for its underscore, d for its ending,
    // and e is tried but fails to load without keeping the others from running.
    archive("startupscripts.zip", {{"b.xml", script({probe(2)})},
                                   {"a.xml", script({probe(1)})},
                                   {"_c.xml", script({probe(3)})},
                                   {"d.txt", script({probe(4)})},
                                   {"e.xml", script({element("CCmdTSTUnknown")})}});
    onScriptThread([] { CMDI::CCmdExecuter::executeAllScripts("startupscripts.zip"); });
    settle();
    EXPECT_EQ(CCmdTSTProbe::values(), (std::vector<std::int32_t>{1, 2}));
    for (const auto& run : CCmdTSTProbe::runs()) EXPECT_EQ(run.threadId, thread->getOSThreadId());
    const std::vector<std::string> cmdi = lines.texts("CMDI");
    // Searched for rather than compared as a whole, since the factory adds its own line about the
    // unknown class.
    EXPECT_NE(std::find(cmdi.begin(), cmdi.end(), "Failed to load: startupscripts.zip|e.xml"), cmdi.end());
    // Without the archive nothing runs.
    CCmdTSTProbe::clear();
    onScriptThread([] { CMDI::CCmdExecuter::executeAllScripts("none.zip"); });
    settle();
    EXPECT_TRUE(CCmdTSTProbe::runs().empty());
}

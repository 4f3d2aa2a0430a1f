// The service-script runner over an archive of test scripts: starts, output lines, ends,
// stops, user confirmations, pre-emption, responses from elsewhere, sub-modes and commands
// without a script, and a line longer than the status buffer.
#include "ui/UICUtil/ResourcesTesting.h"

#include "support/BuildPaths.h"
#include "support/ThreadTesting.h"
#include "ui/UITesting.h"

#include "ServiceTesting.h"
#include "app/ClassRegistrations.h"
#include "commands/CommandTesting.h"
#include "ui/UICSrc/CUICSrcApp.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICSrc/CUICSrcScriptRunner.h"
#include "ui/UICSrc/TraceChannel.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UIF/IUIFTextProvider.h"

using namespace resources_testing;
using namespace command_testing;
using UICSrc::CUICSrcScriptRunner;

namespace {

// The line only tests the cut while the status buffer holds at most 300 characters: with a larger
// buffer, the expected substring would be the whole line and the test would pass without any cut.
const std::string kLongLine(300, 'x');

// Builds the script step that sends a response while the script runs. In these tests code 1 goes
// with a start, 3 with "Successful!" and 4 with "Test failed!".
std::string response(std::int32_t code)
{
    return element("CCmdMsg", nested("Message", "CMsgSRCTestResponse", attribute("Response", std::to_string(code))));
}
std::string wait(std::int32_t ms)
{
    return element("CCmdWait", attribute("TimeoutMs", std::to_string(ms)));
}
std::string output(const std::string& line)
{
    return element("CCmdTrace", attribute("Level", text("Info")) + attribute("Text", text(line)));
}
// Keeps a script going until $abort becomes 1. The script then runs to its own end, so a stop
// counts as a pass, unlike in a script that only waits.
std::string waitForAbort()
{
    return element("CCmdCheckVariable", attribute("TimeoutMs", "-1") + attribute("Name", text("$abort")) + attribute("Value", "1"));
}

// The runner lives on the UI thread and the probe on a second one, so responses reach the probe as
// messages between threads. Tests act through run() or a sender on the probe's thread, let
// settle() deliver the work, then compare the shown text with the collected codes.
class ScriptRunnerTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        MAIN::registerClasses();
        // The runner picks the file by sub-mode: 110 runs CalibrateThreadTension, 3 IdleCover, 83
        // TestDurationRun, 92 AdjustmentBalance, 4 IdleProduction and 82 TestStartStopUnit. The
        // scripts differ in how they end: by themselves, by $abort, by their own response 3, or
        // not within a test because of a 60000 ms wait.
        zip("servicescriptsstandard.zip",
            {{"CalibrateThreadTension.xml", script({wait(50), output("Tension set"), wait(200)})},
             {"IdleCover.xml", script({set("$abort", 0), waitForAbort()})},
             {"TestDurationRun.xml", script({wait(60000)})},
             {"AdjustmentBalance.xml", script({response(3), wait(60000)})},
             {"IdleProduction.xml", script({response(3)})},
             {"TestStartStopUnit.xml", script({output(kLongLine), wait(60000)})}});
        probeThread = worker("PRB");
        probe = &makeOn<service_testing::TestMessageProbe>(probeThread);
        ui.run([&] {
            runner = new CUICSrcScriptRunner;
            // This is the test's own reference. The count is therefore 1 at rest and 2 while a
            // script runs, which the tests use to see whether a script has given its reference
            // back.
            runner->addRef();
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            // A running script holds a reference too, so it is dropped before the test releases
            // its own. All three calls stay on the UI thread, where the runner was made and where
            // the executers to delete belong.
            runner->abandonScript();
            runner->release();
            CMDI::CCmdExecuter::deleteAllOnCallingThread();
        });
        ResourceTest::TearDown();
    }
    // The run mode is fixed at 2. Command 0 starts the sub-mode's script and 2 stops it; the
    // runner is called directly, without a command message.
    void run(std::int32_t subMode, std::int32_t command)
    {
        ui.run([&] { runner->run(2, subMode, command); });
        settle();
    }
    // Lets queued work on the threads happen, stepping the clock by the ticks given.
    void settle(int ticks = 0)
    {
        // The first pass does not move the clock, so settle() delivers only what is already due
        // and settle(8) makes nine passes with eight steps. Each pass flushes both threads three
        // times, because work done on one may queue work on the other.
        for (int i = 0; i <= ticks; ++i) {
            if (i > 0) step(1);
            for (int round = 0; round < 3; ++round) {
                ui.flush();
                probeThread.flush();
            }
        }
    }
    std::string shown()
    {
        std::string text;
        ui.run([&] { text = runner->getValueTextProvider()->getText(); });
        return text;
    }
    std::vector<std::string> warnings() { return traces.texts("UICSrc"); }

    messaging_testing::Worker probeThread{};
    service_testing::TestMessageProbe* probe = nullptr;
    CUICSrcScriptRunner* runner = nullptr;
};

using Responses = std::vector<std::int32_t>;

}  // namespace

TEST_F(ScriptRunnerTest, AStartShowsRunningThenTheOutputAndEndsSuccessfulWithOneResponseEach)
{
    run(110, 0);
    EXPECT_EQ(shown(), "Running...");
    EXPECT_EQ(probe->takeResponses(), Responses{1});
    // Eight ticks are enough for the script's 50 ms wait but not for the 200 ms wait after the
    // output, so the line is seen while the script still runs. The 40 ticks further down cover the
    // rest.
    settle(8);
    EXPECT_EQ(shown(), "Tension set");
    // Output of another session leaves the line; a second start for the mode only warns.
    ui.run([&] {
        CMDI::CMsgCMDOutput::CMsgCMDOutputSender other;
        other.send(std::int32_t{-7}, std::string("another script"));
    });
    run(110, 1);
    EXPECT_EQ(shown(), "Tension set");
    EXPECT_EQ(warnings(), std::vector<std::string>{"CICSrcScriptRunner: script is already started!"});
    settle(40);
    EXPECT_EQ(shown(), "Successful!");
    // The start's 1 is missing here because takeResponses() hands over the codes gathered since
    // the last call. A second 3, or a 1 from the refused start, would show up.
    EXPECT_EQ(probe->takeResponses(), Responses{3});
    EXPECT_FALSE(runner->isScriptRunning());
    EXPECT_EQ(runner->getRefCount(), 1);
    ui.run([&] { runner->clearText(); });
    EXPECT_EQ(shown(), "");
}

TEST_F(ScriptRunnerTest, StopAndUserConfirmationsAbortAndAScriptThatDeclaresAbortDecidesItself)
{
    struct Case {
        std::int32_t subMode;
        bool byConfirmation;
        const char* text;
        std::int32_t response;
    };
    // The script of 83 knows nothing of $abort, so a stop or a confirmation cuts it off with 4.
    // The script of 3 sets $abort to 0 and waits for 1, so the same events let it finish with 3,
    // even when the answer is eCancelled.
    for (const Case& c : {Case{83, false, "Test failed!", 4}, Case{83, true, "Test failed!", 4}, Case{3, false, "Successful!", 3},
                          Case{3, true, "Successful!", 3}}) {
        SCOPED_TRACE(std::to_string(c.subMode) + (c.byConfirmation ? " confirmed" : " stopped"));
        run(c.subMode, 0);
        ASSERT_EQ(shown(), "Running...");
        if (c.byConfirmation) {
            probeThread.run([] {
                SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedSender confirm;
                confirm.send(std::int32_t(SRCI::CMsgSRCTestUserConfirmed::eCancelled));
            });
            settle();
        } else {
            run(c.subMode, 2);
        }
        settle();
        EXPECT_EQ(shown(), c.text);
        probe->takeConfirmations();
        EXPECT_EQ(probe->takeResponses(), (Responses{1, c.response}));
        EXPECT_EQ(runner->getRefCount(), 1);
    }
    // Stop without a script changes nothing.
    run(83, 2);
    EXPECT_EQ(shown(), "Successful!");
    EXPECT_EQ(probe->takeResponses(), Responses{});
}

TEST_F(ScriptRunnerTest, APreemptedScriptEndsFailedWithResponseFourAndGivesItsReferenceBack)
{
    run(83, 0);
    EXPECT_EQ(runner->getRefCount(), 2);
    run(110, 0);
    EXPECT_EQ(warnings(), std::vector<std::string>{"CICSrcScriptRunner: delete previous running script before starting new one!"});
    EXPECT_EQ(shown(), "Running...");
    EXPECT_EQ(runner->getSubMode(), 110);
    // The count would be 3 here if the pre-empted script had kept its reference.
    EXPECT_EQ(runner->getRefCount(), 2);
    settle(40);
    EXPECT_EQ(shown(), "Successful!");
    // In order: 83 starts (1), is pre-empted (4), 110 starts (1) and passes (3). The old script's
    // 4 must come before the new one's 1, or a listener would take it for the end of the new run.
    EXPECT_EQ(probe->takeResponses(), (Responses{1, 4, 1, 3}));
    // Pre-empted by a sub-mode without a script: the running script still ends.
    run(83, 0);
    run(1, 0);
    EXPECT_EQ(shown(), "Test failed!");
    EXPECT_EQ(probe->takeResponses(), (Responses{1, 4}));
    EXPECT_EQ(runner->getRefCount(), 1);
}

TEST_F(ScriptRunnerTest, AnEndReportedElsewhereIsNotReportedAgain)
{
    // Each case expects one end code at most, although the script's end could report a second one:
    // 4 sends 3 and then finishes, yet {1, 3} is all that arrives. Code 2 is no end, so 83 stays
    // at "Running...".
    struct Case {
        std::int32_t subMode;
        std::int32_t fromOutside;  // -1: none
        const char* text;
        Responses responses;
    };
    // 92 reports its pass and waits; 4 reports its pass and ends at once; 83 runs until the
    // machine reports the end.
    for (const Case& c : {Case{92, -1, "Successful!", {1, 3}}, Case{4, -1, "Successful!", {1, 3}},
                          Case{83, 4, "Test failed!", {1, 4}}, Case{83, 3, "Successful!", {1, 3}}, Case{83, 2, "Running...", {1, 2}}}) {
        SCOPED_TRACE(std::to_string(c.subMode) + " " + std::to_string(c.fromOutside));
        run(c.subMode, 0);
        if (c.fromOutside >= 0) {
            probeThread.run([&] {
                SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender machine;
                machine.send(c.fromOutside);
            });
        }
        settle();
        EXPECT_EQ(shown(), c.text);
        EXPECT_EQ(probe->takeResponses(), c.responses);
        // Sub-mode 1 has no script, so this ends whatever still runs, such as the long wait of 92.
        // The codes it causes are thrown away so that the next case starts with an empty list.
        run(1, 0);
        probe->takeResponses();
    }
}

TEST_F(ScriptRunnerTest, SubModesWithoutAScriptAndUnknownCommandsStartNothing)
{
    run(138, 0);
    EXPECT_EQ(shown(), "Failed to Load: servicescriptsstandard.zip|TestStitchoutButtonhole.xml");
    // After the failed load the runner no longer holds the 2 and 138 it was given.
    EXPECT_EQ(runner->getRunMode(), 9);
    EXPECT_EQ(runner->getSubMode(), 170);
    // Six sub-modes give three warnings: 0, 1 and 2 are silently without a script, while -1, 170
    // and 999 are reported. 169 still has a script name, so 170 tests the first number past it.
    // The earlier load error must stay on display throughout.
    for (std::int32_t subMode : {0, 1, 2, -1, 170, 999}) run(subMode, 0);
    run(110, 7);
    run(110, -1);
    EXPECT_EQ(shown(), "Failed to Load: servicescriptsstandard.zip|TestStitchoutButtonhole.xml");
    EXPECT_EQ(probe->takeResponses(), Responses{});
    EXPECT_FALSE(runner->isScriptRunning());
    EXPECT_EQ(warnings(), (std::vector<std::string>{"CICSrcScriptRunner: no script for sub-mode -1!",
                                                    "CICSrcScriptRunner: no script for sub-mode 170!",
                                                    "CICSrcScriptRunner: no script for sub-mode 999!",
                                                    "CICSrcScriptRunner: unknown test command 7!",
                                                    "CICSrcScriptRunner: unknown test command -1!"}));
    EXPECT_EQ(CUICSrcScriptRunner::scriptName(3), "servicescriptsstandard.zip|IdleCover.xml");
    EXPECT_EQ(CUICSrcScriptRunner::scriptName(169), "servicescriptsstandard.zip|RearHandlesTest.xml");
}

TEST_F(ScriptRunnerTest, AnOutputLineLongerThanTheBufferIsCut)
{
    run(82, 0);
    settle();
    // The runner keeps all 300 characters; only the text provider's copy is cut, to one less than
    // the buffer size, which leaves room for a terminating zero.
    EXPECT_EQ(runner->getText(), kLongLine);
    EXPECT_EQ(shown(), kLongLine.substr(0, CUICSrcScriptRunner::kTextBufferSize - 1));
}

TEST_F(ScriptRunnerTest, TheSubApplicationRunsEachCommandForItsRecordedModeAndStopsAtIdle)
{
    UICSrc::CUICSrcApp* app = nullptr;
    ui.run([&] {
        app = new UICSrc::CUICSrcApp(nullptr);
        ASSERT_TRUE(app->create());
        ASSERT_TRUE(app->getChildren()->create());
        ASSERT_TRUE(app->startOnThread(ui.thread));
        app->setRunMode(2);
        app->setSubMode(83);
    });
    // The message carries only the command code, so the app has to supply the sub-mode it recorded
    // through setSubMode().
    auto command = [&](std::int32_t code) {
        probeThread.run([&] {
            SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandSender sender;
            sender.send(code);
        });
        settle();
    };
    // The app has a runner of its own; the fixture's shown() would read the other one.
    auto shownByApp = [&] {
        std::string text;
        ui.run([&] { text = app->getScriptRunner()->getValueTextProvider()->getText(); });
        return text;
    };
    // Default, Idle and IdlePAM stop a running script.
    for (std::int32_t rest : {0, 1, 2}) {
        // Recorded again in each pass, so that the start runs 83 whatever rest mode the pass
        // before ended in.
        ui.run([&] { app->setSubMode(83); });
        command(0);
        EXPECT_EQ(shownByApp(), "Running...") << rest;
        ui.run([&] {
            EXPECT_EQ(app->getScriptRunner()->getSubMode(), 83);
            app->getModelState()->setValue(0.0f);
            app->onSystemModeChanged(2, rest);
            EXPECT_EQ(app->getModelState()->getValue(), 0.0f);
        });
        settle();
        EXPECT_EQ(shownByApp(), "Test failed!") << rest;
        EXPECT_EQ(probe->takeResponses(), (Responses{1, 4})) << rest;
    }
    // Another sub-mode only clears the line.
    ui.run([&] { app->setSubMode(83); });
    command(0);
    // Sub-mode 3 has a script too, but the change neither starts it nor stops 83. The later stop
    // therefore still ends 83, with 4.
    ui.run([&] { app->onSystemModeChanged(2, 3); });
    settle();
    ui.run([&] { EXPECT_TRUE(app->getScriptRunner()->isScriptRunning()); });
    command(2);
    EXPECT_EQ(shownByApp(), "Test failed!");
    EXPECT_EQ(probe->takeResponses(), (Responses{1, 4}));
    // A mode with a script keeps the line empty until a command comes.
    ui.run([&] { app->onSystemModeChanged(2, 83); });
    EXPECT_EQ(shownByApp(), "");
    // The sub-modes initialised the app's sewing control; it ends like the main UI ends it.
    ui_testing::StepDone stepDone;
    // Deinitialising finishes through work on the UI thread, so the loop below keeps flushing
    // until the step is confirmed. Only then is the app terminated.
    ui.run([&] { app->getChildren()->deinitialize(uici_testing::stepToken(stepDone)); });
    EXPECT_TRUE(testing_support::eventually([&] {
        ui.flush();
        return stepDone.done.load();
    }));
    app->terminate();
    ui.flush();
    ui.flush();
    EXPECT_EQ(UICSew::CUICSewControl::getInstance(), nullptr);
}

namespace {

// The shipped archive in place of the test scripts.
class ShippedServiceScriptsTest : public ScriptRunnerTest {
protected:
    void SetUp() override
    {
        ScriptRunnerTest::SetUp();
        // The base SetUp has already written the test archive under this name, so copying without
        // overwrite_existing would fail. The container is released after the copy so that one
        // opened on the old archive is not used for the next script.
        std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "servicescriptsstandard.zip",
                                   root / "servicescriptsstandard.zip", std::filesystem::copy_options::overwrite_existing);
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
    }
    // What the tension regulator sends at the end of its run: a stop, then its result.
    void regulatorEnds(std::int32_t result)
    {
        // Calls the runner directly because the fixture's run() would settle between the stop and
        // the result. The shipped script does not fail at once on a stop, so the result still
        // decides the end: 3 passes and 4 fails.
        ui.run([&] { runner->run(2, 110, 2); });
        probeThread.run([&] {
            SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender regulator;
            regulator.send(result);
        });
        settle(2);
    }
};

}  // namespace

TEST_F(ShippedServiceScriptsTest, TheTensionCalibrationEndsWithTheRegulatorsResultOrFailsWhenStopped)
{
    struct Case {
        std::int32_t result;  // -1: the operator stops
        const char* text;
        Responses responses;  // after the start's 1 and the script's own 1
    };
    for (const Case& c : {Case{3, "Successful!", {3}}, Case{4, "Test failed!", {4}}, Case{-1, "Test failed!", {4}}}) {
        SCOPED_TRACE(c.result);
        run(110, 0);
        settle(60);
        EXPECT_EQ(shown(), "Calibrating the thread tension...");
        EXPECT_EQ(probe->takeResponses(), (Responses{1, 1}));
        if (c.result >= 0) {
            regulatorEnds(c.result);
        } else {
            run(110, 2);
            // With no result from a regulator the stopped script ends as failed by itself. It gets
            // 220 ticks for that, against the 2 that are enough when a result arrives.
            settle(220);
        }
        EXPECT_EQ(shown(), c.text);
        EXPECT_EQ(probe->takeResponses(), c.responses);
    }
}

TEST_F(ShippedServiceScriptsTest, TheOperatorsStopOrAnswerPassesTheDurationRunAndTheBalanceAdjustment)
{
    // Unlike the test script for 83, the shipped one passes when stopped. 92 passes on the
    // operator's eOK instead.
    for (std::int32_t subMode : {83, 92}) {
        SCOPED_TRACE(subMode);
        run(subMode, 0);
        // The script's first line replaces it, on the script's own thread.
        EXPECT_TRUE(testing_support::eventually([&] {
            settle();
            return shown() != "Running...";
        }));
        if (subMode == 83) {
            run(subMode, 2);
        } else {
            probeThread.run([] {
                SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedSender ok;
                ok.send(std::int32_t(SRCI::CMsgSRCTestUserConfirmed::eOK));
            });
            settle();
        }
        // settle() flushes only the UI and probe threads, not the script's own, so the end is
        // polled for rather than expected after a fixed number of passes.
        EXPECT_TRUE(testing_support::eventually([&] {
            settle();
            return shown() == "Successful!";
        })) << shown();
        EXPECT_EQ(probe->takeResponses(), (Responses{1, 3}));
        probe->takeConfirmations();
    }
}

// The run-control interface against a run-control manager double: one run control, owned by
// the thread that obtained it; the commands that set it up, stop and resume it and wait for
// its callbacks; the last state report.
#include "commands/CommandTesting.h"

#include <map>
#include <memory>
#include <mutex>

#include "interfaces/USCI/CMsgUSCState.h"
#include "interfaces/USCI/IUpperShaftControl.h"
#include "interfaces/USCI/RunControlCommands.h"

using namespace command_testing;
using namespace USCI;

namespace {

// Records what it is asked; the test plays its starts and stops.
class Control : public IUpperShaftControl {
public:
    // Not recorded, so enabling and disabling starts never shows up in the expected call strings.
    void disableStart() override {}
    void enableStart() override {}
    void setStartedCallback(IUpperShaftControlCB* cb) override { started = cb; }
    void setStoppedCallback(IUpperShaftControlCB* cb) override { stopped = cb; }
    void clearStartedCallback(IUpperShaftControlCB* cb) override
    {
        // Only the callback that is registered can clear itself; a late clear by another one
        // leaves the current one in place.
        if (started == cb) started = nullptr;
    }
    void clearStoppedCallback(IUpperShaftControlCB* cb) override
    {
        if (stopped == cb) stopped = nullptr;
    }
    void resume() override { calls += "resume;"; }
    void setRunConditionSet(const std::string& name) override { calls += "run=" + name + ";"; }
    void setStartConditionSet(const std::string& name) override { calls += "start=" + name + ";"; }
    void startFading() override { calls += "fading;"; }
    void startKickback() override { calls += "kickback;"; }
    void stopNeedleUp(bool soft) override { calls += soft ? "stop soft;" : "stop hard;"; }

    // The run started or stopped: the callback, then the report.
    void runStarted()
    {
        // Null when no command waits for a start; the report goes out all the same.
        if (started) started->machineStarted();
        report.send(true, false);
    }
    void runStopped(bool soft)
    {
        if (stopped) stopped->machineStopped(soft);
        report.send(false, soft);
    }

    // Each call appends its name and a semicolon, so comparing the string checks the order as well
    // as the calls.
    std::string calls;
    IUpperShaftControlCB* started = nullptr;
    IUpperShaftControlCB* stopped = nullptr;
    CMsgUSCState::CMsgUSCStateSender report;
};

class Manager : public IUpperShaftControlMGR {
public:
    IUpperShaftControl* getControl(std::int32_t type, OXF::OMThread* thread) override
    {
        std::lock_guard lock(m_mutex);
        // Refused when a control exists, whichever thread asks, or when the type is out of range:
        // 4 and -1 are refused, 0 to 2 are accepted in the tests.
        if (control != nullptr || type < eStitchPattern || type > ePaintAccessory) return nullptr;
        control = std::make_unique<Control>();
        owner = thread;
        ++created;
        return control.get();
    }
    IUpperShaftControl* findControl(OXF::OMThread* thread) override
    {
        std::lock_guard lock(m_mutex);
        // Another thread gets null even though a control exists. After a release both owner and
        // control are null, so the answer is null for everyone.
        return thread == owner ? control.get() : nullptr;
    }
    bool releaseControl(OXF::OMThread* thread) override
    {
        std::lock_guard lock(m_mutex);
        // The check for null also covers a null thread, which would otherwise match the empty
        // owner.
        if (thread != owner || control == nullptr) return false;
        // Destroys the control, so pointers handed out by getControl or findControl must not be
        // used after this.
        control.reset();
        owner = nullptr;
        return true;
    }

    std::unique_ptr<Control> control;
    OXF::OMThread* owner = nullptr;
    int created = 0;

private:
    std::mutex m_mutex;
};

class RunControlTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        IUpperShaftControlMGR::setInstance(&manager);
    }
    void TearDown() override
    {
        IUpperShaftControlMGR::clearInstance(&manager);
        // The control holds a message sender and was created by a command on the script thread, so
        // it is destroyed there too. Nothing happens if a test has already released it.
        onScriptThread([&] { manager.control.reset(); });
        CommandTest::TearDown();
    }
    std::string outcome(const std::string& command)
    {
        // A new client for each call, so the returned text is the outcome of this one command
        // alone.
        RecordingClient client;
        run(script({command}), client);
        return client.heard();
    }
    Manager manager;
};

std::string getControl(std::int32_t type)
{
    // Type -1 does not ask for a control but releases the one the thread has.
    return element("CCmdUSCGetControl", attribute("ControlType", std::to_string(type)));
}

std::string stopResume(std::int32_t softStop, std::int32_t timeoutMs)
{
    // As the cases below show, -1 resumes, 1 stops softly and 0 stops hard.
    return element("CCmdUSCStopResume",
                   attribute("SoftStop", std::to_string(softStop)) + attribute("TimeoutMs", std::to_string(timeoutMs)));
}

}  // namespace

TEST_F(RunControlTest, OneRunControlExistsAndOnlyItsThreadReleasesIt)
{
    // The command passes type 4 on and the manager turns it down, so nothing is created.
    EXPECT_EQ(outcome(getControl(4)), "F");
    EXPECT_EQ(manager.created, 0);
    EXPECT_EQ(outcome(getControl(-1)), "F");
    // The command needs a control that its thread owns, and there is none yet.
    EXPECT_EQ(outcome(element("CCmdUSCStartKickback")), "F");
    EXPECT_EQ(outcome(getControl(1)), "S");
    // Type 0 is valid, but the first control still exists.
    EXPECT_EQ(outcome(getControl(0)), "F");
    EXPECT_EQ(manager.created, 1);
    EXPECT_EQ(manager.owner, thread);
    EXPECT_EQ(outcome(element("CCmdUSCSetStartRunConditions", attribute("StartCondition", text("StartSew")) +
                                                                   attribute("RunCondition", text("RunSew")))),
              "S");
    EXPECT_EQ(outcome(element("CCmdUSCStartKickback")), "S");
    // The start condition is set before the run condition, and both calls reach the control
    // obtained by the earlier script: it outlives the script that asked for it.
    EXPECT_EQ(manager.control->calls, "start=StartSew;run=RunSew;kickback;");
    EXPECT_EQ(outcome(getControl(-1)), "S");
    EXPECT_EQ(manager.control, nullptr);
    // The second release finds nothing left to release.
    EXPECT_EQ(outcome(getControl(-1)), "F");
}

TEST_F(RunControlTest, StopAndResumeEndByTheRunControlsCallbacks)
{
    ASSERT_EQ(outcome(getControl(0)), "S");
    // A tick is 10 ms: the event comes after 5 ticks, and the time-out of 300 ms ends a command
    // after 30. The value 7 also stops hard, but no stop event ends it, so it fails by its
    // time-out.
    const struct {
        std::int32_t softStop;
        const char* action;
        const char* event;  // what the run control does 50 ms later
        const char* heard;
        int ticks;
    } cases[] = {
        {-1, "resume;", "start", "S", 5},
        {-1, "resume;", "soft", "F", 30},  // not registered for stops: its time-out ends it
        {1, "stop soft;", "soft", "S", 5},
        {1, "stop soft;", "hard", "F", 5},
        {0, "stop hard;", "hard", "S", 5},
        {0, "stop hard;", "soft", "F", 30},  // ignored, then the time-out
        {7, "stop hard;", "hard", "F", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.softStop) + " " + c.event);
        // One control serves all the cases, so its log is emptied each time.
        manager.control->calls.clear();
        RecordingClient client;
        CMDI::CCmdExecuter* executer = loaded(script({stopResume(c.softStop, 300)}));
        onScriptThread([&] { executer->execute(&client, true); });
        // Lets the command make its call and register its callback before the log is checked and
        // the event is played.
        settle();
        EXPECT_EQ(manager.control->calls, c.action);
        step(5);
        onScriptThread([&] {
            if (std::string(c.event) == "start") {
                manager.control->runStarted();
            } else {
                // An event other than "start" is a stop, and it is soft only for "soft".
                manager.control->runStopped(std::string(c.event) == "soft");
            }
        });
        settle();
        // The 5 ticks stepped above count too: an end at the event gives 5 + 0, the time-out 5 +
        // 25 = 30.
        const int ticks = 5 + awaitEnd(client, 40);
        EXPECT_EQ(client.heard(), c.heard);
        EXPECT_GE(ticks, c.ticks);
        // One tick more is allowed for the timers.
        EXPECT_LE(ticks, c.ticks + 1);
        // However the command ended, it has withdrawn its callbacks; otherwise the control would
        // later call a command that is finished.
        EXPECT_EQ(manager.control->started, nullptr);
        EXPECT_EQ(manager.control->stopped, nullptr);
    }
    // The last case played a hard stop. Its report was sent although the command ignored the
    // event.
    EXPECT_FALSE(CMsgUSCState::getLastStarted());
    EXPECT_FALSE(CMsgUSCState::getLastSoftStop());
}

TEST_F(RunControlTest, AFadingWithTimeoutZeroStartsAndFailsAtOnce)
{
    ASSERT_EQ(outcome(getControl(2)), "S");
    RecordingClient client;
    EXPECT_EQ(run(script({element("CCmdUSCStartFading", attribute("TimeoutMs", "0"))}), client), 0);
    EXPECT_EQ(client.heard(), "F");
    // The fading is started before the time-out of 0 fails the command, and no callback is left
    // behind.
    EXPECT_EQ(manager.control->calls, "fading;");
    EXPECT_EQ(manager.control->started, nullptr);

    RecordingClient waiting;
    // With -1 no time-out ends the wait; only the started callback does.
    CMDI::CCmdExecuter* executer = loaded(script({element("CCmdUSCStartFading", attribute("TimeoutMs", "-1"))}));
    onScriptThread([&] { executer->execute(&waiting, true); });
    settle();
    onScriptThread([&] { manager.control->runStarted(); });
    settle();
    EXPECT_EQ(waiting.heard(), "S");
    // The report follows the callback in runStarted(), so the last state now says started.
    EXPECT_TRUE(CMsgUSCState::getLastStarted());
}

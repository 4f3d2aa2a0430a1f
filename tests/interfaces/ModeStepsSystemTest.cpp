// The mode-step commands against the real system manager: a machine-controller double takes
// part in the start-up and mode-change steps and hands their tokens out in its messages, as
// the machine controller does; scripts on a worker thread hold, confirm and fail them.
#include "system/SystemManagerTesting.h"

#include <memory>

#include "commands/CMDI/CCmdExecuter.h"
#include "commands/CommandTesting.h"
#include "app/ClassRegistrations.h"
#include "framework/ThreadManagerTesting.h"
#include "interfaces/MACI/IMachineControllerMGR.h"
#include "interfaces/MACI/ModeStepMessages.h"
#include "messaging/MSGI/CMyTimerFactory.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MSGI/IMsgChannel.h"

using namespace sym_testing;
using command_testing::RecordingClient;

namespace {

// Announces each mode change and each calibration step with the system manager's token.
class MachineControllerMGR : public MACI::IMachineControllerMGR {
public:
    // The master is kept by reference, so it has to outlive this manager; the fixture passes its
    // own member.
    explicit MachineControllerMGR(TestModeMaster& master) : m_master(master) {}

    MACI::IMachineController* getMachineController() override { return nullptr; }
    std::uint32_t getPriority() const override { return 20; }
    void doCreateSubSystem() override {}
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr) override { SYM::CSystemMGR::instance().registerModeMaster(&m_master); }
    // The token travels in the message, so a script command that receives it can hold or fail the
    // step. The flag tells the two calibration steps apart: false here, true for the
    // post-calibration.
    void doCalibrate(TokenPtr token) override { m_calibrate.send(token, false); }
    void doPostCalibrate(TokenPtr token) override { m_calibrate.send(token, true); }
    void doPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override
    {
        // The modes go out as plain integers, together with the token that a delaying command
        // holds on to.
        m_prepare.send(std::int32_t(runMode), std::int32_t(subMode), token);
    }
    void doTerminate() override {}

private:
    TestModeMaster& m_master;
    MACI::CMsgMACSystemDoCalibrate::CMsgMACSystemDoCalibrateSender m_calibrate;
    MACI::CMsgMACPrepareModeChange::CMsgMACPrepareModeChangeSender m_prepare;
};

class ModeStepsSystemTest : public Harness {
protected:
    void SetUp() override
    {
        // Script time-outs run on the message timers.
        OXF::setTickTimerFactory(&MSGI::CMyTimerFactory::instance());
        Harness::SetUp();
        MSGI::CTimerCBMgr::initialize();
        // Messaging is reached through static calls and so outlasts a single test; it is reset
        // before it is started, and once more at the end of TearDown.
        MSGI::IMsgChannel::resetMessaging();
        MSGI::IMsgChannel::startMessaging();
        // Scripts name their commands as text, such as "CCmdWait", so the classes are registered
        // before a script is loaded.
        MAIN::registerClasses();
        m_owner = std::make_unique<thread_manager_testing::Owner>("Script");
        THM::CThreadMgr::instance().registerThreadOwner(m_owner.get());
        m_runner = std::make_unique<thread_manager_testing::OnThread>(m_owner->getThread());
        // The manager is registered and made the interface's instance before a test calls start(),
        // because it has to take part in the start-up steps.
        auto* manager = new MachineControllerMGR(master);
        manager->registerWithThreadMgr();
        MACI::IMachineControllerMGR::setInstance(manager);
    }
    void TearDown() override
    {
        // The deletion works on the calling thread's executers, so it has to run on the script
        // thread, while the runner still exists.
        m_runner->run([] { CMDI::CCmdExecuter::deleteAllOnCallingThread(); });
        SYM::CSystemMGR::requestTermination();
        // The end is awaited before the script thread's owner goes away.
        EXPECT_TRUE(waitForEnd());
        m_owner.reset();
        Harness::TearDown();
        m_runner.reset();
        MSGI::IMsgChannel::resetMessaging();
    }
    // Starts the script on the script thread.
    void execute(const std::string& text, RecordingClient& client)
    {
        bool loaded = false;
        // The lambda writes loaded by reference and it is read straight afterwards, so this relies
        // on run() returning only when the lambda is done.
        m_runner->run([&] {
            auto* executer = new CMDI::CCmdExecuter;
            loaded = executer->loadScriptString(text);
            executer->execute(&client, true);
        });
        ASSERT_TRUE(loaded) << text;
    }
    // Waits until a command of the script listens to the class.
    template <class Msg>
    static bool listening()
    {
        // Tests wait for this before they trigger the step: a message sent before the script's
        // command listens would pass it by.
        return testing_support::eventually([] { return Msg::getReceiverCount() > 0; });
    }
    bool heard(RecordingClient& client, const std::string& outcome)
    {
        // The first thing heard ends the wait, and then the whole text must match. A client that
        // hears "F" where "S" is expected fails without waiting longer.
        return testing_support::eventually([&] { return !client.heard().empty(); }) && client.heard() == outcome;
    }

    TestModeMaster master;

private:
    std::unique_ptr<thread_manager_testing::Owner> m_owner;
    std::unique_ptr<thread_manager_testing::OnThread> m_runner;
};

using command_testing::asAttribute;
using command_testing::attribute;
using command_testing::element;
using command_testing::script;
using command_testing::sequence;

std::string delayAround(std::int32_t timeoutMs, std::int32_t nestedMs)
{
    // delayAround(-1, 400) gives a delay command with TimeoutMs -1 whose NestedCommands attribute
    // holds a sequence with one wait of 400 ms.
    return element("CCmdMACDelayModeChange",
                   attribute("TimeoutMs", std::to_string(timeoutMs)) +
                       asAttribute("NestedCommands",
                                   sequence({element("CCmdWait", attribute("TimeoutMs", std::to_string(nestedMs)))})));
}

int countIn(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    // rfind with position 0 can match only at the start of the line, so this counts lines that
    // begin with the text; one that has it further on adds 0.
    for (const std::string& line : lines) count += line.rfind(text, 0) == 0 ? 1 : 0;
    return count;
}

}  // namespace

TEST_F(ModeStepsSystemTest, ADelayHoldsTheModeChangeUntilItsNestedCommandsEnd)
{
    start();
    // Start-up sets the first mode, so the requested change below is number 2.
    ASSERT_TRUE(master.waitForModesSet(1));
    RecordingClient registered;
    execute(script({element("CCmdMACCheckSubSystemRegistered", attribute("Name", command_testing::text("MAC")))}),
            registered);
    EXPECT_TRUE(heard(registered, "S"));

    RecordingClient client;
    execute(script({delayAround(-1, 400)}), client);
    ASSERT_TRUE(listening<MACI::CMsgMACPrepareModeChange>());
    // Taken before the request, so that the measured time covers the whole hold.
    const Clock::time_point requested = Clock::now();
    master.request(SYMI::Service, SYMI::InfoVersions);
    ASSERT_TRUE(master.waitForModesSet(2));
    // The nested wait lasts 400 ms, so 300 leaves 100 ms of slack. A change that was not held
    // would arrive well below it.
    EXPECT_GE(Clock::now() - requested, 300ms);
    EXPECT_TRUE(heard(client, "S"));
    EXPECT_EQ(master.modesSet().back(), (std::pair<std::int32_t, std::int32_t>{SYMI::Service, SYMI::InfoVersions}));
    EXPECT_EQ(countIn(output(), "******* Fatal Error ********"), 0);
}

TEST_F(ModeStepsSystemTest, ARefusedModeChangeIsAFatalErrorOfTheStep)
{
    start();
    ASSERT_TRUE(master.waitForModesSet(1));
    RecordingClient client;
    // With TimeoutMs 0 the step is refused, although the nested wait of 200 ms is still run to its
    // end.
    execute(script({delayAround(0, 200)}), client);
    ASSERT_TRUE(listening<MACI::CMsgMACPrepareModeChange>());
    master.request(SYMI::Setup, SYMI::Default);
    EXPECT_TRUE(traces.waitFor("SYM", "******* Fatal Error ******** in "));
    // The script's outcome is separate from the step's: the command succeeds while the mode change
    // fails.
    EXPECT_TRUE(heard(client, "S"));
    // Checked after the fatal error was traced, so the refusal has already happened; only the
    // start-up's mode is in the list.
    EXPECT_EQ(master.modesSet().size(), 1u);
}

TEST_F(ModeStepsSystemTest, AScriptFailingAfterTheCalibrationWaitFailsTheCalibrationStep)
{
    RecordingClient client;
    // PostCalibrate 0 picks the message sent with false, the first of the two calibration steps.
    // The script fails only 100 ms after that message, and this must still fail the step.
    execute(script({element("CCmdMACWaitSystemDoCalibrate", attribute("PostCalibrate", "0")),
                    element("CCmdWait", attribute("TimeoutMs", "100")), element("CCmdFail")}),
            client);
    // Calibration belongs to start-up, so the script has to listen before start() is called.
    ASSERT_TRUE(listening<MACI::CMsgMACSystemDoCalibrate>());
    start();
    EXPECT_TRUE(heard(client, "F"));
    EXPECT_TRUE(traces.waitFor("SYM", "******* Fatal Error ******** in Sewing"));
    // The failed calibration keeps start-up from reaching its first mode.
    EXPECT_TRUE(master.modesSet().empty());
}

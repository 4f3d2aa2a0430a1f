// The speed-sensor interface: state names in the sent traces, which result answers which
// request, the commands that play the run control's side (answering requests, waiting for and
// holding states, storing the next change) and the slider calibration.
#include "commands/CommandTesting.h"

#include <memory>
#include <vector>

#include "interfaces/MSSI/SpeedSensorCommands.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CVariant.h"

using namespace command_testing;
using namespace MSSI;

namespace {

// The sensor: sends requests and records the results it hears (at once).
class Sensor : public CMsgMSSSet::CMsgMSSSetSender, public CMsgMSSResult::CMsgMSSResultReceiver {
public:
    Sensor() { setDirectDelivery(true); }
    void receive(const CMsgMSSResult& result) override
    {
        // Results are recorded on whichever thread sends them, while the test thread reads and
        // clears the list, so every access takes the mutex.
        std::lock_guard lock(m_mutex);
        m_results.emplace_back(result.getId(), result.getState());
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> results()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock, so the caller can compare it while further results
        // arrive.
        return m_results;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_results.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_results;
};

// Records the parameter changes asked for.
class ParameterOwner : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    // Subscribes to the two correction parameters that the slider calibration changes; the test
    // expects their ids to be 271 and 272.
    ParameterOwner()
    {
        setDirectDelivery(true);
        subscribe(CCmdMSSCalibrationSlider::kMinCorrection, true);
        subscribe(CCmdMSSCalibrationSlider::kMaxCorrection, true);
    }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        // Reads the requested number from the parameter's Temp value. The request is recorded and
        // not carried out, so no changed parameter is announced in return.
        requests.emplace_back(m.getParameterId(), m.getParameter()->getValue(PARI::CParameter::Temp, true)->getLong());
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> requests;
};

class SpeedSensorTest : public CommandTest {
protected:
    // The last announced parameters are static. They are dropped before and after a test, because
    // the calibration test begins with a case that must find none.
    void SetUp() override
    {
        CommandTest::SetUp();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        onScriptThread([&] { sensor = std::make_unique<Sensor>(); });
    }
    void TearDown() override
    {
        onScriptThread([&] {
            // The sensor exists in every test, the owner only in the calibration test; resetting
            // an empty pointer does nothing. Both go on the script thread, where they were made.
            sensor.reset();
            owner.reset();
        });
        PARI::CMsgPARParameterChanged::resetLastParameters();
        CommandTest::TearDown();
    }
    // Sends a request as the sensor and settles, so the commands have reacted and their results
    // are recorded on return. The serial returned is the id that an answering result has to carry.
    std::uint32_t request(std::int32_t state, std::uint32_t value)
    {
        std::uint32_t serial = 0;
        onScriptThread([&] { serial = sensor->send(state, value); });
        settle();
        return serial;
    }
    // Starts a script and returns while it may still be waiting. The executer is kept after the
    // script ends, so its variables can still be read; the caller must pass it to end() before the
    // client goes out of scope.
    CMDI::CCmdExecuter* started(const std::string& text, RecordingClient& client)
    {
        CMDI::CCmdExecuter* executer = loaded(text);
        onScriptThread([&] { executer->execute(&client, false); });
        settle();
        return executer;
    }
    // Deletes the executer on the script thread, the thread it was executed on.
    void end(CMDI::CCmdExecuter* executer)
    {
        onScriptThread([&] { delete executer; });
    }
    std::unique_ptr<Sensor> sensor;
    std::unique_ptr<ParameterOwner> owner;
};

// State is the request to wait for and Result the code sent WaitMs after the first answer.
// WaitState decides whether a request for another state is ignored or fails the command.
std::string test(std::int32_t state, std::int32_t result, std::int32_t timeoutMs, std::int32_t waitMs, bool waitState)
{
    return element("CCmdMSSTest", attribute("State", std::to_string(state)) + attribute("Result", std::to_string(result)) +
                                      attribute("TimeoutMs", std::to_string(timeoutMs)) +
                                      attribute("WaitMs", std::to_string(waitMs)) +
                                      attribute("WaitState", waitState ? "1" : "0"));
}

// A Value of -1 accepts any value and a TimeoutMs of -1 waits without limit. After a request with
// value 50, for example, -1 and 50 both match while 0 does not.
std::string get(std::int32_t state, std::int32_t value, std::int32_t timeoutMs)
{
    return element("CCmdMSSGet", attribute("State", std::to_string(state)) + attribute("Value", std::to_string(value)) +
                                     attribute("TimeoutMs", std::to_string(timeoutMs)));
}

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

}  // namespace

TEST_F(SpeedSensorTest, RequestsAndResultsTraceTheirStateNames)
{
    // The sent lines are read back at level Info. The channels are static, so their levels are
    // reset at the end to keep later tests unaffected.
    CMsgMSSSet::getClassChannel().getTraceChannel().setLevel(TCSI::Level::Info);
    CMsgMSSResult::getClassChannel().getTraceChannel().setLevel(TCSI::Level::Info);
    const std::uint32_t start = request(eStartFC, 300);
    // 11 lies outside the named states: the trace shows it as Undefined, yet getLastState() must
    // still return the raw 11.
    request(11, 0);
    onScriptThread([&] { CMsgMSSResult::CMsgMSSResultSender().send(std::int32_t(start), std::int32_t(eStop)); });
    const auto sentLines = [&](const char* channel) {
        std::vector<std::string> sent;
        for (const std::string& line : lines.texts(channel)) {
            // Keeps only the lines of sent messages, marked by the arrow after the serial, so that
            // other output of the channel does not disturb the counts.
            if (line.find(" >>> ") != std::string::npos) sent.push_back(line);
        }
        return sent;
    };
    const std::vector<std::string> sets = sentLines("CMsgMSSSet");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(sets[0].starts_with(std::to_string(start) + " >>> ")) << sets[0];
    EXPECT_TRUE(sets[0].ends_with(":  CMsgMSSSet State=StartFC Value=300")) << sets[0];
    EXPECT_TRUE(sets[1].ends_with(":  CMsgMSSSet State=Undefined Value=0")) << sets[1];
    const std::vector<std::string> results = sentLines("CMsgMSSResult");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ends_with(":  CMsgMSSResult Id=" + std::to_string(start) + " State=Stop")) << results[0];
    EXPECT_EQ(CMsgMSSSet::getLastState(), 11);
    // The names are checked at both edges: -1 and 10 still have one, while -2 here and 11 above
    // fall back to Undefined.
    EXPECT_EQ(getStateName(-1), std::string("Abort"));
    EXPECT_EQ(getStateName(10), std::string("EnableStart"));
    EXPECT_EQ(getStateName(-2), std::string("Undefined"));
    CMsgMSSSet::getClassChannel().getTraceChannel().resetLevel();
    CMsgMSSResult::getClassChannel().getTraceChannel().resetLevel();
}

TEST_F(SpeedSensorTest, AResultAnswersOnlyTheRequestWhoseSerialItCarriesWhileNoticesApplyToAll)
{
    // The request compared with has serial 41. StartFC with 41 answers it, with 40 it does not.
    // DisableStart, EnableStart and ActivateUB answer whatever their id, as the rows with 0 and 7
    // show. Id 0 is no wildcard in itself: Stop with 0 answers nothing.
    const struct {
        std::int32_t id, state;
        bool answers;
    } cases[] = {{41, eStartFC, true}, {40, eStartFC, false}, {42, eStop, false}, {0, eDisableStart, true},
                 {0, eEnableStart, true}, {7, eActivateUB, true}, {0, eStop, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CMsgMSSResult(c.id, c.state).answers(41), c.answers) << c.id << " " << c.state;
    }
}

TEST_F(SpeedSensorTest, TheTestCommandAnswersTheRequestWithItsOwnCodeAndLaterWithItsResult)
{
    {
        SCOPED_TRACE("TimeoutMs 0 waits 10 ms");
        RecordingClient client;
        // No request is sent, so the command runs into its shortest wait, one tick of 10 ms, and
        // fails.
        EXPECT_EQ(run(script({test(eStartFC, eStop, 0, 0, true)}), client), 1);
        EXPECT_EQ(client.heard(), "F");
    }
    {
        SCOPED_TRACE("WaitMs 0: successful right after the answer");
        RecordingClient client;
        CMDI::CCmdExecuter* executer = started(script({test(eStartFC, eStop, 500, 0, true)}), client);
        const std::uint32_t serial = request(eStartFC, 300);
        EXPECT_EQ(client.heard(), "S");
        // With WaitMs 0 there is a single result, the request's own code under its serial; the
        // configured eStop is not sent as a second one.
        EXPECT_EQ(sensor->results(), (Pairs{{std::int32_t(serial), eStartFC}}));
        end(executer);
    }
    {
        SCOPED_TRACE("WaitMs 200: the result follows 200 ms later; another state is ignored with WaitState");
        // Drops the result of the block before, so that the list compared below holds only this
        // block's two.
        sensor->clear();
        RecordingClient client;
        CMDI::CCmdExecuter* executer = started(script({test(eStartSU, eStop, -1, 200, true)}), client);
        // This request does not match and must leave no result. The serial expected below is
        // therefore that of the second request.
        request(eChange, 400);
        const std::uint32_t serial = request(eStartSU, 300);
        // The 200 ms count from the matching request, which has already been answered here, so 20
        // or 21 ticks remain until the final result.
        const int ticks = awaitEnd(client, 40);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_GE(ticks, 20);
        EXPECT_LE(ticks, 21);
        EXPECT_EQ(sensor->results(), (Pairs{{std::int32_t(serial), eStartSU}, {std::int32_t(serial), eStop}}));
        end(executer);
    }
    {
        SCOPED_TRACE("without WaitState another state fails");
        RecordingClient client;
        CMDI::CCmdExecuter* executer = started(script({test(eStartFC, eStop, -1, 0, false)}), client);
        request(eChange, 400);
        EXPECT_EQ(client.heard(), "F");
        end(executer);
    }
}

TEST_F(SpeedSensorTest, TheContextCommandsFollowTheRequestsOfTheSession)
{
    // Sent before any of the scripts starts: the commands also see the latest request made before
    // them, so those below can decide without a new one.
    request(eChange, 50);
    // A TimeoutMs of 0 makes each command decide by the present state, so run() must return 0
    // ticks. The two waits differ only in Value: 50 is the value in force and succeeds, -1 ends in
    // failure.
    const struct {
        std::string command;
        const char* heard;
    } atOnce[] = {
        {get(eChange, -1, 0), "S"},
        {get(eChange, 50, 0), "S"},
        {get(eChange, 0, 0), "F"},
        {element("CCmdMSSWait", attribute("State", "1") + attribute("Value", "50") + attribute("InRange", "1") +
                                    attribute("TimeoutMs", "0")),
         "S"},  // holds by its value; a zero wait ends at once
        {element("CCmdMSSWait", attribute("State", "1") + attribute("Value", "-1") + attribute("InRange", "1") +
                                    attribute("TimeoutMs", "0")),
         "F"},
    };
    for (const auto& c : atOnce) {
        SCOPED_TRACE(c.command);
        RecordingClient client;
        EXPECT_EQ(run(script({c.command}), client), 0);
        EXPECT_EQ(client.heard(), c.heard);
    }
    {
        SCOPED_TRACE("a wait holds while the value stays, then a get, a result and a state change");
        RecordingClient client;
        CMDI::CCmdExecuter* executer = started(
            script({element("CCmdMSSWait", attribute("State", "1") + attribute("Value", "50") + attribute("InRange", "1") +
                                               attribute("TimeoutMs", "200")),
                    get(eStop, -1, -1), element("CCmdMSSResult", attribute("State", "0")),
                    element("CCmdMSSGetStateChangeToVariable", attribute("State", text("state")) +
                                                                   attribute("Id", text("id")) + attribute("TimeoutMs", "-1"))}),
            client);
        // Repeats the state and value already in force, which must not break the wait. The 20
        // ticks that follow make up its 200 ms, after which the script moves on to the get.
        request(eChange, 50);
        step(20);
        EXPECT_EQ(client.heard(), "");
        sensor->clear();
        // One request carries the script through two commands: the get ends on eStop, and the
        // result command then answers with this request's serial. The script is left waiting for a
        // state change.
        const std::uint32_t stop = request(eStop, 0);
        EXPECT_EQ(sensor->results(), (Pairs{{std::int32_t(stop), eStop}}));
        // The same state again is no change, so the last command keeps waiting. Only the eStartFC
        // request ends it and fills the two variables with the new state and its serial.
        request(eStop, 0);
        EXPECT_EQ(client.heard(), "");
        const std::uint32_t start = request(eStartFC, 100);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(variable(executer, "state"), double(eStartFC));
        EXPECT_EQ(variable(executer, "id"), double(start));
        end(executer);
    }
    {
        SCOPED_TRACE("a result before any request of the session carries Id 0; a wait fails when the state leaves");
        RecordingClient client;
        CMDI::CCmdExecuter* executer = started(
            script({element("CCmdMSSResult", attribute("State", "9")),
                    element("CCmdMSSWait", attribute("State", "1") + attribute("Value", "-1") + attribute("InRange", "1") +
                                               attribute("TimeoutMs", "-1"))}),
            client);
        // Earlier blocks did send requests, but not in this session, so the id is 0 and not the
        // last serial. back() is used because their results are still in the list.
        EXPECT_EQ(sensor->results().back(), (std::pair<std::int32_t, std::int32_t>{0, eDisableStart}));
        request(eStop, 0);
        EXPECT_EQ(client.heard(), "F");
        end(executer);
    }
}

TEST_F(SpeedSensorTest, OfTwoCommandsWaitingInOneSessionOnlyTheLastRegisteredIsTold)
{
    // Moves the state away from eKickback, so that neither command finds its state already in
    // force when it starts.
    request(eStop, 0);
    RecordingClient client;
    CMDI::CCmdExecuter* executer = started(script({parallel(get(eKickback, -1, 300), get(eKickback, -1, -1))}), client);
    // The second get, registered last, is told and ends. The first is not, and runs into its 300
    // ms. The parallel needs both, so nothing is heard yet, and the failure comes after 30 or 31
    // ticks.
    request(eKickback, 1);
    EXPECT_EQ(client.heard(), "");
    const int ticks = awaitEnd(client, 40);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_GE(ticks, 30);
    EXPECT_LE(ticks, 31);
    end(executer);
}

TEST_F(SpeedSensorTest, TheSliderCalibrationMovesOneEndOfTheRangeToTheSliderPosition)
{
    onScriptThread([&] { owner = std::make_unique<ParameterOwner>(); });
    RecordingClient missing;
    // No parameter has been announced yet, so there is no range to calculate with: the command
    // fails without waiting.
    EXPECT_EQ(run(script({element("CCmdMSSCalibrationSlider", attribute("Upper", "0"))}), missing), 0);
    EXPECT_EQ(missing.heard(), "F");

    // Announces the parameters the calibration reads: 271 with the range 100 to 900, 272 with the
    // range 0 to 1000, and the slider position as 156. The correction in 271 is added to its
    // minimum, and the one in 272 is subtracted from its maximum.
    const auto announce = [&](std::int32_t minValue, std::int32_t maxValue, std::int32_t position) {
        onScriptThread([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(
                271, new PARI::CVariant(minValue), new PARI::CVariant(std::int32_t(100)), new PARI::CVariant(std::int32_t(900)))));
            sender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(
                272, new PARI::CVariant(maxValue), new PARI::CVariant(std::int32_t(0)), new PARI::CVariant(std::int32_t(1000)))));
            sender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(156, new PARI::CVariant(position))));
        });
        settle();
    };
    // lower = 100 + 20 = 120, upper = 1000 - 80 = 920, d = 800 * 37 / 100 = 296
    announce(20, 80, 37);
    // Both ends start from the same announced values, because the owner only records the first
    // request and announces nothing new.
    for (bool upper : {false, true}) {
        RecordingClient client;
        run(script({element("CCmdMSSCalibrationSlider", attribute("Upper", upper ? "1" : "0"))}), client);
        EXPECT_EQ(client.heard(), "S");
    }
    // Upper 0 asks for the offset itself in 271, Upper 1 for the distance left to 1000 in 272,
    // which is 704.
    EXPECT_EQ(owner->requests, (Pairs{{271, 296}, {272, 1000 - 296}}));
    // upper == lower: 100 + 450 and 1000 - 450
    announce(450, 450, 50);
    RecordingClient equal;
    run(script({element("CCmdMSSCalibrationSlider", attribute("Upper", "1"))}), equal);
    EXPECT_EQ(equal.heard(), "F");
    // Both ends meet at 550, so the range is empty. The command fails before asking for a change,
    // and the two earlier requests remain the only ones.
    EXPECT_EQ(owner->requests.size(), 2u);
}

// The parameter script commands in a running system: scripts run in executers on a worker
// thread against the public set "TEST" of the fixture (its owner on "TST"); an owner probe
// takes and records the change requests of a few other ids, and the test announces values of
// ids nobody owns itself.
//
//     3   SEW_COMBINATION_SCALE_X             float        20  SEW_SEGMENT_CHANGE  bool
//     18  SEW_PATTERN_ID                      text         157 QEL_ACTUAL_MAX_SPEED  long
//     358 QEL_PRESSER_FOOT_FABRIC_FEED_RANGE  double vector 379 QEL_NEEDLE_TYPE_SIZES  long vector
#include "ParamSystemTesting.h"

#include <cmath>

#include "commands/CMDI/CCmdTracer.h"
#include "commands/CMDI/TraceChannel.h"
#include "commands/CommandTesting.h"
#include "app/ClassRegistrations.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

using namespace param_system_testing;
using command_testing::RecordingClient;
using command_testing::asAttribute;
using command_testing::attribute;
using command_testing::element;
using command_testing::script;
using command_testing::sequence;
using command_testing::set;
using command_testing::text;

namespace {

// The tests announce and count receivers by these ids while the scripts address the same
// parameters by name, so id and name must stay in step: kLong in announce() and
// "QEL_ACTUAL_MAX_SPEED" in a script both mean 157. SEW_SPEED_LIMIT, a member of the public set,
// appears as a plain 307.
constexpr std::int32_t kFloat = 3;
constexpr std::int32_t kBool = 20;
constexpr std::int32_t kText = 18;
constexpr std::int32_t kLong = 157;
constexpr std::int32_t kDoubles = 358;
constexpr std::int32_t kLongs = 379;

// "<Name TYPE="VARIANT">" with the type and, unless it is 0, the value.
std::string variant(const std::string& name, int type, const std::string& value = "")
{
    // Type 0 stands for "no value", so a value passed along with it is dropped. The calls here use
    // 1 for bool, 2 for long, 3 for float and 4 for text, and a text must bring its own quotes, as
    // in variant("ParamValue", 4, "\"a\"").
    std::string fields = attribute("VARIANT_TYPE", std::to_string(type));
    if (type != 0) fields += attribute("VARIANT_VALUE", value);
    return "<" + name + " TYPE=\"VARIANT\">" + fields + "</" + name + ">";
}
std::string longValue(std::int32_t value)
{
    return variant("ParamValue", 2, std::to_string(value));
}
std::string name(const std::string& parameter)
{
    return attribute("ParamName", text(parameter));
}
std::string timeout(std::int32_t ms)
{
    return attribute("TimeoutMs", std::to_string(ms));
}

// Records "id=value" of the change requests of its ids, which it owns: it takes them.
class OwnerProbe : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    explicit OwnerProbe(std::vector<std::int32_t> ids)
    {
        for (std::int32_t id : ids) subscribe(id, true);
    }
    void receive(const PARI::CMsgPARChangeParameter& message) override
    {
        // Requests are recorded on the thread that delivers them while the test reads them from
        // its own. The lock covers both sides, and seen() returns a copy so that the caller can
        // compare without holding it. Entries stay in order of arrival, and a number ends with a
        // blank, as in "307=900 ".
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::to_string(message.getParameterId()) + "=" + valueOf(message.getParameter().get()));
    }
    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// The two empty classes give the test concrete senders to create on the "TST" worker: one
// announces values as an owner would, the other sends change requests from outside a script.
class Announcer : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {};
class CommandRequester : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {};

}  // namespace

// Three threads take part: scripts run on the "Script" worker, the probes and senders live on the
// "TST" worker, and the test thread steps the clock and waits. Results that cross threads are
// therefore read after a flush(), or through eventually() or waitFor().
class ParameterCommandsTest : public ParamSystemTest {
protected:
    void SetUp() override
    {
        ParamSystemTest::SetUp();
        MAIN::registerClasses();
        loadedSet();
        ASSERT_TRUE(loaded);
        // The public set announces its members on its own thread. Without this wait, a script that
        // looks at SEW_SPEED_LIMIT with timeout 0 could run before the first announcement and
        // fail.
        ASSERT_TRUE(eventually([] { return PARI::CMsgPARParameterChanged::getLastParameter(307).get() != nullptr; }));
        scripts = worker("Script");
        owner = &makeOn<OwnerProbe>(tst, std::vector<std::int32_t>{kBool, kLong});
        announcer = &makeOn<Announcer>(tst);
    }
    void TearDown() override
    {
        // Executers belong to the thread that created them, so the cleanup runs on the script
        // worker. It covers the ones started with keep, which no test deletes itself, and has to
        // happen before the base class takes the system down.
        scripts.run([] { CMDI::CCmdExecuter::deleteAllOnCallingThread(); });
        // Some tests raise the level to Info on a channel that outlives the fixture; without the
        // reset, later tests would find additional lines in cmdiLines().
        CMDI::traceChannel().resetLevel();
        ParamSystemTest::TearDown();
    }

    // Announces a parameter whose DEFAULT (and USER, when given) holds the values.
    void announce(std::int32_t id, PARI::CVariant* value, PARI::CVariant* user = nullptr)
    {
        // The lambda borrows the arguments by reference, which works because run() returns only
        // after the work is done. Callers pass freshly created values and keep no pointer to them,
        // as the new parameter takes them over.
        tst.run([&] {
            MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, value));
            if (user != nullptr) parameter->setUser(user);
            announcer->send(parameter);
        });
    }
    std::string last(std::int32_t id) { return valueOf(PARI::CMsgPARParameterChanged::getLastParameter(id).get()); }

    // Loads and starts the script on the script thread; the executer stays when kept.
    CMDI::CCmdExecuter* start(const std::string& text, RecordingClient& client, bool keep = false)
    {
        // The pointer is filled in on the script thread and returned once run() has come back.
        // Without keep the executer goes away at the end of its script, possibly before the caller
        // looks at the result, so the returned pointer may be used only when keep is true.
        CMDI::CCmdExecuter* executer = nullptr;
        scripts.run([&] {
            executer = new CMDI::CCmdExecuter;
            EXPECT_TRUE(executer->loadScriptString(text)) << text;
            // The second argument asks for deletion at the end, hence the negation. The client is
            // passed by address and has to live until the script has reported its end.
            executer->execute(&client, !keep);
        });
        return executer;
    }
    // Steps the clock until the client has heard the end, at most the ticks given.
    std::string awaitEnd(RecordingClient& client, int ticks = 300)
    {
        // Both workers are drained before the clock moves, so a request, its announcement and the
        // reaction to it can pass without using up script time. The second look at the client
        // avoids a step after the end has already been reported.
        for (int i = 0; i < ticks && client.heard().empty(); ++i) {
            scripts.flush();
            tst.flush();
            if (client.heard().empty()) step();
        }
        // An end still on its way gets a last chance here without further ticks. If none arrives,
        // the result is an empty string, which fails a comparison with "S" or "F" instead of
        // blocking the test.
        eventually([&] { return !client.heard().empty(); });
        return client.heard();
    }
    std::string run(const std::string& text)
    {
        RecordingClient client;
        start(text, client);
        return awaitEnd(client);
    }
    double variable(CMDI::CCmdExecuter* executer, const std::string& name)
    {
        // NaN marks a variable that is missing or a session without variables. It compares unequal
        // to every number, so an expectation on a missing variable fails, and waiting for a
        // variable to appear can be written with isnan(). The read runs on the script thread,
        // where the variables change.
        double value = std::nan("");
        scripts.run([&] {
            if (auto* variables = executer->getSession()->getVariableContext(false)) variables->getVariable(name, value);
        });
        return value;
    }
    // The lines of earlier runs stay until lines.clear() is called. Tests therefore look at back()
    // for the reason of the run that has just ended, and clear first when they count lines.
    std::vector<std::string> cmdiLines() { return lines.texts("CMDI"); }

    Worker scripts;
    // Both are borrowed pointers to objects that makeOn() created on the "TST" worker; the fixture
    // does not delete them. They are set in SetUp() and valid until the base class is torn down.
    OwnerProbe* owner = nullptr;
    Announcer* announcer = nullptr;
};

// The repeat runs the same two command objects twice. The second 900 in the list of requests shows
// that a command still has its value after sending it; had the first round given it away, the
// second could not send the same request. The 850 in between makes the second 900 a real change
// again.
TEST_F(ParameterCommandsTest, AConfirmedChangeSucceedsOnItsAnnouncementAndKeepsItsValueForTheNextRun)
{
    const std::string confirmed = element("CCmdPARChangeParameterConfirmed", timeout(2000) + name("SEW_SPEED_LIMIT") + longValue(900));
    const std::string change = element("CCmdPARChangeParameter", name("SEW_SPEED_LIMIT") + longValue(850));
    // This probe listens to 307 beside the public set, which also receives the requests, so the
    // test sees the requests themselves and not only the values announced afterwards.
    auto& requests = makeOn<OwnerProbe>(tst, std::vector<std::int32_t>{307});
    const std::string twice = element("CCmdRepeat", attribute("RepeatCount", "2") + attribute("AbortOnFailure", "1") +
                                                        asAttribute("CommandRepeat", sequence({confirmed, change})));
    EXPECT_EQ(run(script({twice})), "S");
    tst.flush();
    EXPECT_EQ(requests.seen(), (std::vector<std::string>{"307=900 ", "307=850 ", "307=900 ", "307=850 "}));
    // The last 850 comes from the unconfirmed command, which does not wait for the announcement.
    // The script can end first, so the value has to be awaited.
    EXPECT_TRUE(eventually([&] { return last(307) == "850 "; }));
}

// Neither the public set nor the probe of the fixture receives these two ids. A confirmed change
// could also fail by running out of time, so the outcome "F" alone would not tell the cases apart;
// the trace line does.
TEST_F(ParameterCommandsTest, AChangeThatNoOwnerTakesFailsWithItsReason)
{
    EXPECT_EQ(run(script({element("CCmdPARChangeParameter", name("QEL_PRESSER_FOOT_NAME") + variant("ParamValue", 4, "\"x\""))})), "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARChangeParameter: No Receiver for ParamName: QEL_PRESSER_FOOT_NAME");
    EXPECT_EQ(run(script({element("CCmdPARChangeParameterConfirmed", timeout(100) + name("SEW_COMBINATION_SCALE_Y") + longValue(1))})), "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARChangeParameterConfirmed: No Receiver for ParamName: SEW_COMBINATION_SCALE_Y");
}

TEST_F(ParameterCommandsTest, AMisspeltNameFailsAndSendsNothingAlsoWhenTheCommandIsTraced)
{
    // At this level the command itself is traced with its attributes. The name has to appear there
    // exactly as misspelt, although no id belongs to it, and the line about the invalid name still
    // comes first.
    CMDI::traceChannel().setLevel(TCSI::Level::Info);
    EXPECT_EQ(run(script({element("CCmdPARChangeParameter", name("QEL_ACTUAL_MAX_SPEE") + longValue(900))})), "F");
    const std::vector<std::string> traced = cmdiLines();
    EXPECT_EQ(traced.front(), "CCmdPARChangeParameter: Invalid ParamName: QEL_ACTUAL_MAX_SPEE");
    EXPECT_NE(std::find_if(traced.begin(), traced.end(),
                           [](const std::string& l) { return l.find("ParamName=\"QEL_ACTUAL_MAX_SPEE\"") != std::string::npos; }),
              traced.end());
    // A request sent by mistake would still be queued for the "TST" thread. After the flush it
    // would have reached the probe, so an empty list really means that nothing was sent.
    tst.flush();
    EXPECT_TRUE(owner->seen().empty());
}

TEST_F(ParameterCommandsTest, ChecksAndComparisonsFollowTheMatchRules)
{
    announce(kFloat, new PARI::CVariant(5.0f));
    announce(kBool, new PARI::CVariant(true));
    const auto check = [](const std::string& parameter, const std::string& value, std::int32_t ms = 0) {
        return script({element("CCmdPARCheckParameter", timeout(ms) + name(parameter) + value)});
    };
    const auto compare = [](const std::string& parameter, const std::string& comparison, const std::string& target) {
        return script({element("CCmdPARCompareParameter", timeout(0) + name(parameter) + attribute("Comparison", text(comparison)) +
                                                              attribute("TargetValue", target))});
    };
    // With timeout 0 the last announced value decides. A check wants the same type and the same
    // value, so a long 5 does not match the float 5.0, while a comparison works on numbers: true
    // counts as 1.0, and the 800 of the public set is below 900.0. Without an announcement, a
    // check for no value and the comparison != succeed.
    const struct {
        const char* what;
        std::string script;
        const char* outcome;
    } cases[] = {
        {"never announced, no value expected", check("SEW_PATTERN_ID", variant("ParamValue", 0)), "S"},
        {"never announced, a value expected", check("SEW_PATTERN_ID", variant("ParamValue", 4, "\"a\"")), "F"},
        {"a long 5 is no float 5.0", check("SEW_COMBINATION_SCALE_X", longValue(5)), "F"},
        {"the float 5.0", check("SEW_COMBINATION_SCALE_X", variant("ParamValue", 3, "5.0")), "S"},
        {"a value against no value", check("SEW_COMBINATION_SCALE_X", variant("ParamValue", 0)), "F"},
        {"!= on a parameter never announced", compare("SEW_PATTERN_ID", "!=", "1.0"), "S"},
        {"== on a parameter never announced", compare("SEW_PATTERN_ID", "==", "0.0"), "F"},
        {"a float below", compare("SEW_COMBINATION_SCALE_X", "<", "5.5"), "S"},
        {"a float equal", compare("SEW_COMBINATION_SCALE_X", ">=", "5.0"), "S"},
        {"a bool is 1.0", compare("SEW_SEGMENT_CHANGE", "==", "1.0"), "S"},
        {"a long of the public set", compare("SEW_SPEED_LIMIT", "<=", "900.0"), "S"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.script), c.outcome) << c.what;

    // A comparison not in the table never matches and is traced at every evaluation.
    lines.clear();
    // Both values this script meets, 5.0 and then 6.0, lie below 9.0, so it would succeed if "=<"
    // were taken for "<=". The two expected lines are the evaluation at the start and the one on
    // the announcement; running out of time adds none.
    RecordingClient waiting;
    start(script({element("CCmdPARCompareParameter", timeout(500) + name("SEW_COMBINATION_SCALE_X") +
                                                         attribute("Comparison", text("=<")) + attribute("TargetValue", "9.0"))}),
          waiting);
    // The announcement must wait until the command listens. Sent earlier, 6.0 would simply be the
    // last value at the start, and there would be one evaluation instead of two.
    ASSERT_TRUE(eventually([] { return PARI::CMsgPARParameterChanged::getReceiverCount(kFloat) == 1; }));
    announce(kFloat, new PARI::CVariant(6.0f));
    EXPECT_EQ(awaitEnd(waiting), "F");
    EXPECT_EQ(cmdiLines(), (std::vector<std::string>(2, "CCmdPARCompareParameter: Invalid Comparison: =<")));
}

TEST_F(ParameterCommandsTest, AWaitingCheckSucceedsOnTheAnnouncementAndAChangeCheckOnTheRequest)
{
    RecordingClient check;
    start(script({element("CCmdPARCheckParameter", timeout(-1) + name("QEL_ACTUAL_MAX_SPEED") + longValue(5))}), check);
    RecordingClient request;
    // Timeout 0 does not end a check for a change request at once, unlike the check of a value in
    // the test above: this script is still waiting after 20 steps and succeeds on a later request.
    start(script({element("CCmdPARCheckChangeParameter", timeout(0) + name("QEL_ACTUAL_MAX_SPEED") + longValue(900))}), request);
    RecordingClient noValue;
    // This one expects a request without a value, so the 900 sent below does not satisfy it and it
    // ends with "F". That may happen at any time, which is why the check for silence leaves it
    // out.
    start(script({element("CCmdPARCheckChangeParameter", timeout(50) + name("QEL_ACTUAL_MAX_SPEED") + variant("ParamValue", 0))}), noValue);
    // The owner probe and both change checks, the check of the value.
    ASSERT_TRUE(eventually([] {
        return PARI::CMsgPARChangeParameter::getReceiverCount(kLong) == 3 && PARI::CMsgPARParameterChanged::getReceiverCount(kLong) == 1;
    }));
    step(20);
    scripts.flush();
    EXPECT_EQ(check.heard() + request.heard(), "");
    // The 4 does not match and must leave the check waiting; only the 5 that follows may end it.
    // If the first announcement already decided the result, the script would report "F".
    announce(kLong, new PARI::CVariant(4));
    announce(kLong, new PARI::CVariant(5));
    EXPECT_EQ(awaitEnd(check), "S");
    auto& requester = makeOn<CommandRequester>(tst);
    tst.run([&] { requester.sendLong(kLong, 900); });
    EXPECT_EQ(awaitEnd(request), "S");
    EXPECT_EQ(awaitEnd(noValue), "F");
}

TEST_F(ParameterCommandsTest, AnAnnouncementReachesTheLastValuesWithItsRangeAndMustFitTheType)
{
    EXPECT_EQ(run(script({element("CCmdPARParameterChanged", name("QEL_ACTUAL_MAX_SPEED") + longValue(42) +
                                                                  variant("ParamMinValue", 2, "0") + variant("ParamMaxValue", 2, "50"))})),
              "S");
    // The counted pointer keeps this announcement alive while its value and its range are read,
    // whatever is announced meanwhile.
    const MMU::CRcPtrConst<PARI::CParameter> announced = PARI::CMsgPARParameterChanged::getLastParameter(kLong);
    ASSERT_NE(announced.get(), nullptr);
    EXPECT_EQ(valueOf(announced.get()), "42 ");
    EXPECT_EQ(announced->getMax()->getLong(), 50);
    EXPECT_EQ(run(script({element("CCmdPARParameterChanged", name("SEW_PATTERN_ID") + longValue(1) + variant("ParamMinValue", 0) +
                                                                  variant("ParamMaxValue", 0))})),
              "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARParameterChanged: Invalid ParamValue for ParamName: SEW_PATTERN_ID");
    // Nothing else announces this id in the test, so a null here proves that the refused long
    // value did not get into the last values of the text parameter.
    EXPECT_EQ(PARI::CMsgPARParameterChanged::getLastParameter(kText).get(), nullptr);
}

TEST_F(ParameterCommandsTest, RangeVectorsOpenAndCloseRangesInStoredOrder)
{
    // The values are read in pairs: 10 opens a range that 20 closes, then 30 opens one that 40
    // closes. Both ends belong to the range, so 10, 20, 30 and 40 are inside, while 25 lies in the
    // gap.
    announce(kDoubles, new PARI::CVariant(std::vector<double>{10, 20, 30, 40}));
    announce(kLongs, new PARI::CVariant(std::vector<std::int32_t>{3, 5}));
    const auto inRange = [](const std::string& parameter, const std::string& value, const std::string& tolerance) {
        return script({element("CCmdPARInRangeVector", attribute("Parameter", text(parameter)) + attribute("Value", value) +
                                                           attribute("Tolerance", tolerance))});
    };
    const std::string doubles = "QEL_PRESSER_FOOT_FABRIC_FEED_RANGE";
    for (const char* inside : {"15", "35", "10", "20", "30", "40"}) EXPECT_EQ(run(inRange(doubles, inside, "0")), "S") << inside;
    for (const char* outside : {"25", "5", "45"}) EXPECT_EQ(run(inRange(doubles, outside, "0")), "F") << outside;
    announce(kDoubles, new PARI::CVariant(std::vector<double>{1, 2, 3, 4}));
    // 2.05 lies just behind the range from 1 to 2; the tolerance 0.1 moves its end to 2.1 and lets
    // the value in. The name may carry a suffix such as ::TEMP, here with just a DEFAULT value
    // announced.
    EXPECT_EQ(run(inRange(doubles + "::TEMP", "2.05", "0.1")), "S");
    EXPECT_EQ(run(inRange(doubles, "2.05", "0")), "F");
    // A long vector tests the whole part, with a tolerance of its own.
    EXPECT_EQ(run(inRange("QEL_NEEDLE_TYPE_SIZES", "5.9", "0")), "S");
    // 2.95 is cut to 2, which is below the range from 3 to 5. The tolerance 1.0 of the command
    // would bring 2 inside if it were applied to long vectors; the failure shows that it is not.
    EXPECT_EQ(run(inRange("QEL_NEEDLE_TYPE_SIZES", "2.95", "1.0")), "F");
    EXPECT_EQ(run(inRange("SEW_SPEED_LIMIT", "1", "0")), "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARInRangeVector: Invalid Parameter Type (no Float or Long Vector)");
    EXPECT_EQ(run(inRange("NO_SUCH_RANGE", "1", "0")), "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARInRangeVector: Invalid Parameter Name: NO_SUCH_RANGE");
    EXPECT_EQ(run(inRange("QEL_STITCH_PLATE_WIDTH_RANGE", "1", "0")), "F");
}

TEST_F(ParameterCommandsTest, PopsRestoreTheSavedParametersOldestFirst)
{
    // Each change is confirmed because a push saves the announced value. After an unconfirmed
    // change the push could still find the value from before.
    const auto confirmed = [](std::int32_t value) {
        return element("CCmdPARChangeParameterConfirmed", timeout(2000) + name("SEW_SPEED_LIMIT") + longValue(value));
    };
    const auto pushPop = [](const std::string& parameter, bool push) {
        return element("CCmdPARPushPopParameter", name(parameter) + attribute("Push", push ? "1" : "0"));
    };
    // A pop sends its request without waiting for the announcement, so the check after it gets
    // time for the restored value to arrive.
    const auto check = [](std::int32_t value) {
        return element("CCmdPARCheckParameter", timeout(2000) + name("SEW_SPEED_LIMIT") + longValue(value));
    };
    auto& requests = makeOn<OwnerProbe>(tst, std::vector<std::int32_t>{307});
    // The pushes save 1 and then 2, and the current value becomes 3. The first pop brings back 1
    // and the second 2: the saved values form a queue, not a stack, so nested push and pop pairs
    // do not restore in reverse order.
    EXPECT_EQ(run(script({confirmed(1), pushPop("SEW_SPEED_LIMIT", true), confirmed(2), pushPop("SEW_SPEED_LIMIT", true),
                          confirmed(3), pushPop("SEW_SPEED_LIMIT", false), check(1), pushPop("SEW_SPEED_LIMIT", false), check(2)})),
              "S");
    tst.flush();
    EXPECT_EQ(requests.seen(), (std::vector<std::string>{"307=1 ", "307=2 ", "307=3 ", "307=1 ", "307=2 "}));
    // One push feeds one pop; the second pop finds nothing saved and fails the script.
    EXPECT_EQ(run(script({pushPop("SEW_SPEED_LIMIT", true), pushPop("SEW_SPEED_LIMIT", false), pushPop("SEW_SPEED_LIMIT", false)})), "F");
    // Pushing a parameter that was never announced succeeds, but there is no value to bring back,
    // so the failure shows up at the pop.
    EXPECT_EQ(run(script({pushPop("SEW_PATTERN_ID", true)})), "S");
    EXPECT_EQ(run(script({pushPop("SEW_PATTERN_ID", true), pushPop("SEW_PATTERN_ID", false)})), "F");
}

TEST_F(ParameterCommandsTest, AStoredSetIsAnnouncedMemberByMember)
{
    auto& probe = makeOn<ChangedProbe>(tst, std::vector<std::int32_t>{14, 259, 307, 684});
    EXPECT_EQ(run(script({element("CCmdPARSendParamSet", attribute("Name", text("TEST")))})), "S");
    // The script may end before the "TST" thread has delivered the announcements, so the probe is
    // awaited before its list is compared. The order is that of ascending ids, with one entry for
    // each member.
    ASSERT_TRUE(probe.waitFor(4));
    EXPECT_EQ(probe.seen(), (std::vector<std::string>{"14=2.50000000e+00 ", "259=\"hello\"", "307=800 ", "684=\"0.0.0.0\""}));
    EXPECT_EQ(run(script({element("CCmdPARSendParamSet", attribute("Name", text("NO_SUCH_SET")))})), "F");
}

TEST_F(ParameterCommandsTest, TraceLinesShowValuesWithTheirFactors)
{
    announce(kLong, new PARI::CVariant(7));
    announce(kFloat, new PARI::CVariant(1.5f));
    announce(kBool, new PARI::CVariant(false));
    // The fields are Text1, ParamName1, Factor1, Text2, ParamName2 and Factor2, separated by '|'.
    // All six are needed, as at() throws for a missing one.
    const auto traceLine = [](const std::string& fields) {
        const auto names = {"Text1", "ParamName1", "Factor1", "Text2", "ParamName2", "Factor2"};
        std::string attributes = attribute("Level", text("Error"));
        std::size_t i = 0;
        std::vector<std::string> values;
        // The condition uses <= so that an empty field at the very end still counts. Without a
        // further separator, next becomes the size of the text and the following start lies behind
        // it, which ends the loop. Two separators in a row give an empty field, as for Text2 in
        // the third case.
        for (std::size_t at = 0, next; at <= fields.size(); at = next + 1) {
            next = std::min(fields.find('|', at), fields.size());
            values.push_back(fields.substr(at, next - at));
        }
        for (const char* n : names) {
            const std::string& v = values.at(i++);
            // The index has already moved on, so 3 and 6 mean the two factors, which are written
            // as plain numbers; the other fields are quoted as texts.
            attributes += attribute(n, (i == 3 || i == 6) ? v : text(v));
        }
        return script({element("CCmdPARTraceParameter", attributes)});
    };
    // A long takes just the whole part of its factor: 7 with 2.9 gives 14, not 20.3. A float uses
    // the full factor and shows two decimals: 1.5 with 2.0 gives 3.00. A bool ignores it. A
    // parameter without a value takes its text with it, yet the blank between the halves stays
    // before "done".
    const struct {
        std::string fields;
        const char* line;
    } cases[] = {
        {"speed|QEL_ACTUAL_MAX_SPEED|2.9|scale|SEW_COMBINATION_SCALE_X|2.0", "speed 14 scale 3.00"},
        {"left out|UNDEF|1.0|done|UNDEF|1.0", " done"},
        {"flag|SEW_SEGMENT_CHANGE|1.0||NO_SUCH_NAME|1.0", "flag false"},
        {"none|SEW_PATTERN_ID|1.0||UNDEF|1.0", ""},
    };
    for (const auto& c : cases) {
        // The count of complaints below must concern this case alone, so the lines of the previous
        // ones have to go first.
        lines.clear();
        EXPECT_EQ(run(traceLine(c.fields)), "S");
        const std::vector<std::string> traced = cmdiLines();
        ASSERT_FALSE(traced.empty());
        EXPECT_EQ(traced.back(), std::string("CCmdPARTraceParameter: ") + c.line) << c.fields;
        const bool unknown = c.fields.find("NO_SUCH_NAME") != std::string::npos;
        EXPECT_EQ(std::count(traced.begin(), traced.end(), "CCmdPARTraceParameter: Invalid Parameter: NO_SUCH_NAME"), unknown ? 1 : 0);
    }
}

TEST_F(ParameterCommandsTest, ParameterValuesBecomeVariables)
{
    CMDI::traceChannel().setLevel(TCSI::Level::Info);
    announce(kFloat, new PARI::CVariant(1.234567f));
    // The different DEFAULT and USER values show that the suffix of the name picks the value:
    // ::USER has to give 7 and ::DEFAULT 5.
    announce(kLong, new PARI::CVariant(5), new PARI::CVariant(7));
    RecordingClient client;
    // The executer is kept because its variables are read after the script has ended. The closing
    // wait holds the script open while the test announces new values.
    CMDI::CCmdExecuter* executer = start(
        script({element("CCmdPARParameterToVariable", name("SEW_COMBINATION_SCALE_X") + attribute("Variable", text("f")) +
                                                          attribute("UpdatePermanently", "0")),
                element("CCmdPARParameterToVariable", name("QEL_ACTUAL_MAX_SPEED::USER") + attribute("Variable", text("u")) +
                                                          attribute("UpdatePermanently", "1")),
                element("CCmdPARParameterToVariable", name("QEL_ACTUAL_MAX_SPEED::DEFAULT") + attribute("Variable", text("d")) +
                                                          attribute("UpdatePermanently", "0")),
                set("kept", 3),
                element("CCmdPARParameterToVariable", name("SEW_PATTERN_ID") + attribute("Variable", text("kept")) +
                                                          attribute("UpdatePermanently", "1")),
                element("CCmdPARCheckParameterToVariable", name("SEW_SEGMENT_CHANGE") + variant("ParamValue", 1, "1") +
                                                               attribute("Variable", text("on"))),
                element("CCmdWait", timeout(1000))}),
        client, true);
    // This variable is written by the last command before the wait, so once it is a number the
    // earlier commands have run too and their variables can be read without further waiting.
    ASSERT_TRUE(eventually([&] { return !std::isnan(variable(executer, "on")); }));
    // The value is cut after five decimals, not rounded: 1.234567 gives 1.23456, where rounding
    // would give 1.23457.
    EXPECT_DOUBLE_EQ(variable(executer, "f"), 1.23456);
    EXPECT_EQ(variable(executer, "u"), 7.0);
    EXPECT_EQ(variable(executer, "d"), 5.0);
    // The parameter has no value, so the variable keeps the 3 it was set to, and the command lets
    // the script go on. The run at the end of this test shows the other case, where the variable
    // does not exist yet.
    EXPECT_EQ(variable(executer, "kept"), 3.0);
    EXPECT_EQ(variable(executer, "on"), 0.0);
    const std::vector<std::string> traced = cmdiLines();
    EXPECT_NE(std::find(traced.begin(), traced.end(), "CCmdPARParameterToVariable: Parameter: SEW_PATTERN_ID is NULL or not numerical!"),
              traced.end());
    // While the script runs, the permanent ones follow the announcements.
    announce(kBool, new PARI::CVariant(true));
    announce(kLong, new PARI::CVariant(5), new PARI::CVariant(9));
    EXPECT_TRUE(eventually([&] { return variable(executer, "on") == 1.0 && variable(executer, "u") == 9.0; }));
    announce(kBool, new PARI::CVariant(false));
    EXPECT_TRUE(eventually([&] { return variable(executer, "on") == 0.0; }));
    EXPECT_EQ(awaitEnd(client), "S");
    // After the end, nothing follows any more.
    announce(kBool, new PARI::CVariant(true));
    // An update still following the announcement would run on the script thread. Once that is
    // drained, an unchanged 0 means that the command no longer listens.
    scripts.flush();
    EXPECT_EQ(variable(executer, "on"), 0.0);
    // Here neither the parameter nor the variable has a value, so there is nothing to fall back on
    // and the command fails, unlike "kept" above.
    EXPECT_EQ(run(script({element("CCmdPARParameterToVariable", name("SEW_PATTERN_ID") + attribute("Variable", text("gone")) +
                                                                    attribute("UpdatePermanently", "1"))})),
              "F");
}

TEST_F(ParameterCommandsTest, VariablesBecomeRequestsByTheirConversions)
{
    const auto toParameter = [](const char* command, const std::string& parameter, const std::string& extra = "") {
        return element(command, extra + name(parameter) + attribute("Variable", text("v")));
    };
    // The two commands turn 0.5 into a bool differently: the plain one cuts it to 0, the confirmed
    // one takes anything but zero as 1, hence "20=0 " and "20=1 ". The script fails because the
    // probe takes the request but announces nothing that could confirm it.
    EXPECT_EQ(run(script({set("v", 0.5), toParameter("CCmdPARVariableToParameter", "SEW_SEGMENT_CHANGE"),
                          toParameter("CCmdPARVariableToParameterConfirmed", "SEW_SEGMENT_CHANGE", timeout(0))})),
              "F");
    // The fraction is cut towards zero: -2.7 is requested as -2, not as -3.
    EXPECT_EQ(run(script({set("v", -2.7), toParameter("CCmdPARVariableToParameter", "QEL_ACTUAL_MAX_SPEED")})), "S");
    tst.flush();
    EXPECT_EQ(owner->seen(), (std::vector<std::string>{"20=0 ", "20=1 ", "157=-2 "}));
    // This script sets no "v" of its own. The failure shows that the variable of the script before
    // it is not visible here.
    EXPECT_EQ(run(script({toParameter("CCmdPARVariableToParameter", "QEL_ACTUAL_MAX_SPEED")})), "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARVariableToParameter: Invalid VariableName: v");
    EXPECT_EQ(run(script({set("v", 1), toParameter("CCmdPARVariableToParameter", "SEW_PATTERN_ID")})), "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARVariableToParameter: Param: SEW_PATTERN_ID is not numerical!");

    // A confirmed request to the public set.
    EXPECT_EQ(run(script({set("v", 950.7), toParameter("CCmdPARVariableToParameterConfirmed", "SEW_SPEED_LIMIT", timeout(2000))})), "S");
    // No waiting is needed: the confirmed command has ended with success, so the announcement is
    // already there. 950.7 was cut to 950.
    EXPECT_EQ(last(307), "950 ");

    // Every change request of the parameter into the variable.
    RecordingClient client;
    CMDI::CCmdExecuter* executer = start(
        script({toParameter("CCmdPARChangeParameterRequestToVariable", "QEL_ACTUAL_MAX_SPEED"), element("CCmdWait", timeout(1000))}),
        client, true);
    // The probe of the fixture is one receiver and the command the other. The request below must
    // not be sent before the command listens, or the variable would miss it.
    ASSERT_TRUE(eventually([] { return PARI::CMsgPARChangeParameter::getReceiverCount(kLong) == 2; }));
    auto& requester = makeOn<CommandRequester>(tst);
    tst.run([&] { requester.sendLong(kLong, 33); });
    EXPECT_TRUE(eventually([&] { return variable(executer, "v") == 33.0; }));
}

TEST_F(ParameterCommandsTest, AnnouncementsAreMadeFromVariablesAndTexts)
{
    // The optional argument adds the attribute for the DEFAULT value, so the same command can be
    // run with and without it.
    const auto changed = [](const std::string& withDefault) {
        return element("CCmdPARVariableToParameterChanged", name("QEL_ACTUAL_MAX_SPEED") + attribute("Variable", text("v")) + withDefault +
                                                                attribute("VariableMin", text("lo")) +
                                                                attribute("VariableMax", text("hi")));
    };
    EXPECT_EQ(run(script({set("d", 50), set("v", 120), set("lo", 0), set("hi", 100),
                          changed(attribute("VariableDefault", text("d")))})),
              "S");
    MMU::CRcPtrConst<PARI::CParameter> announced = PARI::CMsgPARParameterChanged::getLastParameter(kLong);
    EXPECT_EQ(announced->getValue(PARI::CParameter::Default, false)->getLong(), 50);
    // With a default of its own, the announcement carries 50 as DEFAULT and the variable as TEMP,
    // and TEMP is limited to the range: 120 becomes 100.
    EXPECT_EQ(announced->getValue(PARI::CParameter::Temp, false)->getLong(), 100);
    EXPECT_EQ(run(script({set("v", 120), set("lo", 0), set("hi", 100), changed("")})), "S");
    announced = PARI::CMsgPARParameterChanged::getLastParameter(kLong);
    // Without the default attribute, the variable is announced as it is: 120 stays 120 although
    // the maximum sent with it is 100.
    EXPECT_EQ(announced->getValue(PARI::CParameter::Temp, true)->getLong(), 120);
    EXPECT_EQ(announced->getMin()->getLong(), 0);
    EXPECT_EQ(announced->getMax()->getLong(), 100);

    EXPECT_EQ(run(script({set("speed", 2), element("CCmdPARTextToParameterChanged", name("SEW_PATTERN_ID") +
                                                                                        attribute("Text", text("speed  is fast")))})),
              "S");
    // A word that names a variable is replaced by its value with four decimals. The words come out
    // with one blank after each, so the double blank shrinks and a trailing one appears.
    EXPECT_EQ(last(kText), "\"2.0000 is fast \"");
    EXPECT_EQ(run(script({element("CCmdPARTextToParameterChanged", name("QEL_ACTUAL_MAX_SPEED") + attribute("Text", text("x")))})), "F");
}

TEST_F(ParameterCommandsTest, TheSamplerAnnouncesItsLastSamplesAndStopsWithItsScript)
{
    auto& probe = makeOn<ChangedProbe>(tst, std::vector<std::int32_t>{kDoubles});
    const auto sampler = [](std::int32_t size, std::int32_t ms = 0) {
        return element("CCmdPARVariableToTraceParameter", name("QEL_PRESSER_FOOT_FABRIC_FEED_RANGE") + attribute("Variable", text("v")) +
                                                              attribute("Size", std::to_string(size)) +
                                                              attribute("SampleTimeMs", std::to_string(ms)));
    };
    // The samples are gathered while the variable is being set, before the sampler has its turn.
    // Setting 4 again adds no sample, so the last three are 3, 4 and 5 and not 4, 4 and 5.
    EXPECT_EQ(run(script({set("v", 1), set("v", 2), set("v", 3), set("v", 4), set("v", 4), set("v", 5), sampler(3)})), "S");
    ASSERT_TRUE(probe.waitFor(1));
    EXPECT_EQ(probe.last(), "358=3.0000000000000000e+00 4.0000000000000000e+00 5.0000000000000000e+00 ");
    // Size -1 announces all samples and then empties the list. The variable does not change
    // between the two rounds, so the second announcement is an empty vector.
    const std::string twice = element("CCmdRepeat", attribute("RepeatCount", "2") + attribute("AbortOnFailure", "1") +
                                                        asAttribute("CommandRepeat", sampler(-1)));
    EXPECT_EQ(run(script({set("v", 1), set("v", 2), twice})), "S");
    ASSERT_TRUE(probe.waitFor(3));
    EXPECT_EQ(probe.seen()[1], "358=1.0000000000000000e+00 2.0000000000000000e+00 ");
    EXPECT_EQ(probe.seen()[2], "358=");

    // A script run again: between the runs its variable changes unobserved.
    RecordingClient first;
    CMDI::CCmdExecuter* executer = start(script({set("v", 1), sampler(0)}), first, true);
    EXPECT_EQ(awaitEnd(first), "S");
    // The 7 is set while no script runs, so it must not become a sample. It does make the 1 of the
    // second run a change again, which is why that run adds a second 1.
    executer->setSessionVariable("v", 7);
    scripts.flush();
    RecordingClient second;
    scripts.run([&] { executer->execute(&second, false); });
    EXPECT_EQ(awaitEnd(second), "S");
    // One announcement from the first script, two from the repeat and one from each run of this
    // script make five. Size 0 also takes all samples but keeps them, so the last one still holds
    // the 1 of the first run.
    ASSERT_TRUE(probe.waitFor(5));
    EXPECT_EQ(probe.last(), "358=1.0000000000000000e+00 1.0000000000000000e+00 ");

    // A timed sampler reset while its timer runs goes on sampling.
    RecordingClient timed;
    executer = start(script({set("v", 2), sampler(0, 10), element("CCmdWait", timeout(50))}), timed, true);
    step(3);
    RecordingClient again;
    // The script is still in its wait when it is executed again, so the sampler is reset with its
    // timer active. The new run has to reach its end normally.
    scripts.run([&] { executer->execute(&again, false); });
    EXPECT_EQ(awaitEnd(again), "S");
    EXPECT_EQ(run(script({element("CCmdPARVariableToTraceParameter", name("SEW_SPEED_LIMIT") + attribute("Variable", text("v")) +
                                                                          attribute("Size", "0") + attribute("SampleTimeMs", "0"))})),
              "F");
    EXPECT_EQ(cmdiLines().back(), "CCmdPARVariableToTraceParameter: Not a VECT_DOUBLE Parameter: SEW_SPEED_LIMIT");
}

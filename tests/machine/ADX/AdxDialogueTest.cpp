// The PC dialogue in a running system on the stepped tick, over a real loopback socket: the
// machine-mode request byte for byte, requests that cannot be read, parameter watching with
// ACK, NAK and the folding of changes, the acknowledgement time-out with the offline cycle, a
// request in place of an acknowledgement, a notification while no tool is connected or whose
// tool has gone, and a command whose device answers too late.
#include "machine/ADX/AdxTesting.h"

#include <algorithm>
#include <random>

#include "machine/ADX/CCommandProxy.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

using namespace adx_testing;
using param_system_testing::ChangedProbe;

namespace {

// The action goes out as given, so tests can also send one the service refuses, such as "Notify".
std::string parameterRequest(std::int32_t id, const char* action)
{
    return request("ParameterRequest", ADX::CBody().integer("ParameterId", id).text("Action", action));
}
// The value travels as text whatever the type of the parameter, so "42" and "hi" are sent the same
// way.
std::string changeParameter(std::int32_t id, const std::string& value)
{
    return request("ChangeParameter", ADX::CBody().integer("Id", id).text("Value", value));
}

// Adds a device named LATE to the running system. It holds its answers back until a test calls
// answerOne(), which lets a command outlast its time-out.
class AdxDialogueTest : public AdxSystemTest {
protected:
    void addDevices(SDDI::IDeviceMGR& manager) override
    {
        late = new CLateDevice("LATE");
        keep(manager, late);
    }

    // The next ParameterData, its entries.
    std::vector<Items> nextParameterData()
    {
        // The name check does not stop the test, so a different message is reported here and then
        // usually again by the caller's comparison of the entries.
        const Reply data = parseFrame(next());
        EXPECT_EQ(data.name, "ParameterData");
        return data.nested("Parameter");
    }

    CLateDevice* late = nullptr;
};

// Each text follows its length. The body takes 4+4 + 4+6 + 4+17 + 4+5 = 48 bytes, and the content
// 4+11 + 4+48 = 67, which is the 0x43 in the header. The explicit 8 is needed because the header
// contains zero bytes, at which a plain C string would end.
const std::string kMachineMode = std::string("\xAA\x77\x23\x55\x43\x00\x00\x00", 8) + u32(11) + "MachineMode" + u32(48) + u32(4) +
                                 "Mode" + u32(6) + "Sewing" + u32(17) + "EbyRunningAllowed" + u32(5) + "false";

TEST_F(AdxDialogueTest, TheMachineModeIsAnsweredByteForByteAlsoToARequestWithItems)
{
    EXPECT_EQ(ask(request("GetMachineMode")), kMachineMode);
    // An unknown item is traced and skipped; it neither spoils the request nor changes the reply.
    EXPECT_EQ(ask(request("GetMachineMode", ADX::CBody().text("Odd", "x"))), kMachineMode);
    EXPECT_TRUE(lines.waitFor("ADX", "Unknown tag in GetMachineMode message: Odd"));
    // Junk before the frame and after it in the same message is dropped.
    EXPECT_EQ(ask("junk" + request("GetMachineMode") + "tail"), kMachineMode);
}

TEST_F(AdxDialogueTest, EveryRequestThatCannotBeReadIsAnsweredWithStatus27AndTheNextIsServed)
{
    const std::string mode = ADX::makeContent("GetMachineMode", ADX::CBody());
    // Several of these lie about lengths. One header announces a byte more than its content has,
    // and 0x7FFFFFFF appears as the length of a command name, of a body and of an item name, so a
    // reader must compare a length with what is left before it uses it. Command names are
    // case-sensitive, which is why "getmachinemode" is refused.
    const std::string hostile[] = {
        request("getmachinemode"),
        "no sync word",
        std::string("\xAA\x77\x23", 3),
        ADX::frameHeader(mode.size() + 1) + mode,
        ADX::frameHeader(4) + u32(0x7FFFFFFF),
        request("GetMachineMode", ADX::CBody()).substr(0, 12) + u32(0x7FFFFFFF),
        ADX::frameHeader(26) + u32(14) + "GetMachineMode" + u32(0x7FFFFFFF) + "x",
        ADX::frameHeader(36) + u32(14) + "GetMachineMode" + u32(12) + u32(0x7FFFFFFF) + "Mode" + u32(0),
        "",
    };
    for (const std::string& frame : hostile) {
        EXPECT_EQ(ask(frame), statusFrame(false, 27)) << testing::PrintToString(frame);
        // The good request after each bad one shows that no rest of the bad frame is taken for the
        // start of the next.
        EXPECT_EQ(ask(request("GetMachineMode")), kMachineMode) << testing::PrintToString(frame);
    }
    EXPECT_TRUE(lines.waitFor("ADX", "Invalid command received: getmachinemode"));
    EXPECT_TRUE(lines.waitFor("ADX", "Invalid command received and ignored."));
}

TEST_F(AdxDialogueTest, SixteenMiBOfRandomBytesAreRefusedInBoundedTimeAndMemory)
{
    std::string noise(16u * 1024u * 1024u - 1024u, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(54);
    for (char& c : noise) c = static_cast<char>(random());
    // No sync word by chance.
    for (std::size_t at = noise.find("\xAA\x77\x23\x55"); at != std::string::npos; at = noise.find("\xAA\x77\x23\x55", at)) noise[at] = 0;
    // Measured after the noise has been built, so the test's own buffer does not count towards the
    // growth allowed below.
    const std::size_t before = spd_testing::residentBytes();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ask(noise), statusFrame(false, 27));
    // This limit is in real time; the stepped tick does not move here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_LT(spd_testing::residentBytes(), before + 256u * 1024u * 1024u);
    EXPECT_EQ(ask(request("GetMachineMode")), kMachineMode);
}

TEST_F(AdxDialogueTest, AWatchedParameterIsNotifiedAcknowledgedAndItsChangesFolded)
{
    loadedSet();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ask(parameterRequest(307, "notify")), statusFrame(true, 0));
    EXPECT_EQ(ask(changeParameter(307, "42")), statusFrame(true, 0));
    // Numbers come back as text with a trailing blank and with their limits, while the id is four
    // binary bytes.
    EXPECT_EQ(nextParameterData(), (std::vector<Items>{{{"Id", u32(307)}, {"Min", "0 "}, {"Max", "1000 "}, {"Value", "42 "}}}));
    ASSERT_TRUE(send(acknowledge(true)));
    EXPECT_TRUE(lines.waitFor("ADX", "ACK received. Notification command succeeded."));
    awaitAccepting();

    // While the next notification waits for its answer, two changes of 307 and one of 14 come:
    // they leave one entry per id, the newer value of 307.
    EXPECT_EQ(ask(parameterRequest(14, "notify")), statusFrame(true, 0));
    EXPECT_EQ(ask(changeParameter(307, "43")), statusFrame(true, 0));
    EXPECT_EQ(nextParameterData(), (std::vector<Items>{{{"Id", u32(307)}, {"Min", "0 "}, {"Max", "1000 "}, {"Value", "43 "}}}));
    // The probe watches the same ids, so the test can tell when the three changes have been
    // published. They must be in before the NAK, because the service goes on to the next
    // notification after it.
    auto& probe = makeOn<ChangedProbe>(tst, std::vector<std::int32_t>{307, 14});
    tst.run([] {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender requests;
        requests.sendLong(307, 7);
        requests.sendLong(307, 9);
        requests.sendFloat(14, 3.5f);
    });
    ASSERT_TRUE(probe.waitFor(3));
    tst.flush();
    ASSERT_TRUE(send(acknowledge(false)));
    EXPECT_TRUE(lines.waitFor("ADX", "NAK received. Notification command failed."));
    // The NAK does not bring 43 back: the changes gathered meanwhile go out next. Of 7 and 9 for
    // id 307 the 9 is left, and 14 stands first although 307 was changed before it.
    EXPECT_EQ(nextParameterData(), (std::vector<Items>{{{"Id", u32(14)}, {"Min", "0.000000e+00 "}, {"Max", "9.000000e+00 "}, {"Value", "3.500000e+00 "}},
                                                       {{"Id", u32(307)}, {"Min", "0 "}, {"Max", "1000 "}, {"Value", "9 "}}}));
    ASSERT_TRUE(send(acknowledge(true)));
    awaitAccepting();

    // Watched twice and removed once: no longer watched.
    EXPECT_EQ(ask(parameterRequest(307, "notify")), statusFrame(true, 0));
    EXPECT_EQ(ask(parameterRequest(307, "remove")), statusFrame(true, 0));
    EXPECT_EQ(ask(parameterRequest(14, "remove")), statusFrame(true, 0));
    EXPECT_EQ(ask(changeParameter(307, "44")), statusFrame(true, 0));
    // A missing message can only be shown by waiting, here 300 ms of real time.
    EXPECT_EQ(next(300ms), "");
}

TEST_F(AdxDialogueTest, ParameterRequestsWithBadItemsAreRefusedWithTheirCodes)
{
    // The two requests treat an unknown id differently: 5000 gives code 6 in a ParameterRequest
    // but true in a ChangeParameter. An id that is not a number gives code 5 in both.
    const struct {
        std::string frame;
        std::string reply;
    } cases[] = {
        {parameterRequest(307, "Notify"), statusFrame(false, 1)},
        {request("ParameterRequest", ADX::CBody().integer("ParameterId", 307)), statusFrame(false, 1)},
        // The item after a bad id is not read.
        {request("ParameterRequest", ADX::CBody().text("ParameterId", "ab").text("Action", "notify")), statusFrame(false, 5)},
        {request("ChangeParameter", ADX::CBody().text("Id", "abcde").text("Value", "1")), statusFrame(false, 5)},
        {parameterRequest(5000, "notify"), statusFrame(false, 6)},
        {parameterRequest(-1, "notify"), statusFrame(false, 6)},
        // Unknown and missing ids change nothing and answer true.
        {changeParameter(5000, "1"), statusFrame(true, 0)},
        {request("ChangeParameter", ADX::CBody().text("Value", "1")), statusFrame(true, 0)},
        {changeParameter(349, "1 2"), statusFrame(true, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(c.frame), c.reply) << testing::PrintToString(c.frame);
    EXPECT_TRUE(lines.waitFor("ADX", "Invalid action type in ParameterRequest message: Notify"));
}

TEST_F(AdxDialogueTest, AnUnansweredNotificationTakesTheServiceOfflineAndARequestMeanwhileWaits)
{
    loadedSet();
    EXPECT_EQ(ask(parameterRequest(259, "notify")), statusFrame(true, 0));
    EXPECT_EQ(ask(changeParameter(259, "hi")), statusFrame(true, 0));
    // A text parameter has no Min and Max entries, and its value gets no trailing blank.
    EXPECT_EQ(nextParameterData(), (std::vector<Items>{{{"Id", u32(259)}, {"Value", "hi"}}}));
    settle();
    // The acknowledgement is waited for 1000 ms.
    step(1000 / 10 - 2);
    settle();
    // A tick is 10 ms, so 98 ticks make 980 ms and the service must still be waiting. The settle
    // before the steps matters: ticks that pass before the time-out is armed would not count
    // towards it.
    EXPECT_TRUE(service().isInState(ADX::CService::kSendNotification));
    // These two ticks complete the 1000 ms.
    step(2);
    EXPECT_TRUE(lines.waitFor("ADX", "Timeout receiving ACK."));
    EXPECT_TRUE(lines.waitFor("ADX", "PC connection went offline. Retry in 2 seconds."));
    ASSERT_TRUE(testing_support::eventually([&] { return service().isInState(ADX::CService::kOffline); }));
    // A request while offline is answered once the service is back.
    settle();
    ASSERT_TRUE(send(request("GetMachineMode")));
    // Real time passes here but stepped time does not, so the service stays offline and the
    // request stays unanswered.
    EXPECT_EQ(next(200ms), "");
    // The offline time runs out and the waiting request is served without being sent again.
    step(ADX::CService::kOfflineMs / 10);
    EXPECT_EQ(next(), kMachineMode);
}

TEST_F(AdxDialogueTest, NotificationsQueuedWhileOfflineGoOutInTheirOrderAndTheParameterDataAfterThem)
{
    loadedSet();
    EXPECT_EQ(ask(parameterRequest(307, "notify")), statusFrame(true, 0));
    EXPECT_EQ(ask(changeParameter(307, "42")), statusFrame(true, 0));
    EXPECT_EQ(nextParameterData().size(), 1u);
    // Unanswered: offline.
    settle();
    // 100 ticks of 10 ms use up the wait for the acknowledgement.
    step(1000 / 10);
    ASSERT_TRUE(testing_support::eventually([&] { return service().isInState(ADX::CService::kOffline); }));
    auto& probe = makeOn<ChangedProbe>(tst, std::vector<std::int32_t>{307});
    tst.run([] { PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender().sendLong(307, 43); });
    // Makes sure the parameter change is published before the other notifications are queued. It
    // is then the oldest of them, and its place at the end below is not an accident of timing.
    ASSERT_TRUE(probe.waitFor(1));
    service().queueMachineState(0);
    service().queueMachineState(5);
    service().onEbyRunningAllowed(true);
    settle();
    // 200 ticks are the 2 seconds of the offline state.
    step(2000 / 10);
    const struct {
        const char* name;
        const char* item;
        const char* value;
    } expected[] = {{"MachineState", "State", "Started"},
                    {"MachineState", "State", "Unknown"},
                    {"MachineModeChange", "EbyRunningAllowed", "true"}};
    // Each notification has to be acknowledged before the next one comes; without the answer the
    // service would wait for its time-out and go offline again. State 0 is reported as "Started",
    // and 5, for which there is no name, as "Unknown".
    for (const auto& e : expected) {
        const Reply notification = parseFrame(next());
        EXPECT_EQ(notification.name, e.name);
        EXPECT_EQ(notification.value(e.item), e.value) << e.name;
        ASSERT_TRUE(send(acknowledge(true)));
    }
    // The change to 43 was made first but comes after the queued notifications. The unanswered 42
    // is not sent again.
    EXPECT_EQ(nextParameterData(), (std::vector<Items>{{{"Id", u32(307)}, {"Min", "0 "}, {"Max", "1000 "}, {"Value", "43 "}}}));
    ASSERT_TRUE(send(acknowledge(true)));
    awaitAccepting();
}

TEST_F(AdxDialogueTest, ARequestInPlaceOfTheAcknowledgementIsAnsweredWith28AndTheServiceGoesOffline)
{
    loadedSet();
    EXPECT_EQ(ask(parameterRequest(307, "notify")), statusFrame(true, 0));
    EXPECT_EQ(ask(changeParameter(307, "5")), statusFrame(true, 0));
    EXPECT_EQ(nextParameterData().size(), 1u);
    // The service is waiting for an acknowledgement, so even a valid request is refused with 28
    // instead of being carried out.
    EXPECT_EQ(ask(request("GetMachineMode")), statusFrame(false, 28));
    EXPECT_TRUE(lines.waitFor("ADX", "Error receiving acknowledge: GetMachineMode received instead of acknowledge."));
    ASSERT_TRUE(testing_support::eventually([&] { return service().isInState(ADX::CService::kOffline); }));
    settle();  // the offline state has armed its timer
    step(ADX::CService::kOfflineMs / 10);
    awaitAccepting();
    // An acknowledgement that comes as a request gets no answer.
    ASSERT_TRUE(send(acknowledge(true)));
    EXPECT_TRUE(lines.waitFor("ADX", "Unexpected ACK message received."));
    // ask() takes the next message as the reply, so an answer to the stray acknowledgement would
    // show up here in place of the machine mode.
    EXPECT_EQ(ask(request("GetMachineMode")), kMachineMode);
}

TEST_F(AdxDialogueTest, ANotificationWhileNoToolIsConnectedIsNotSentAndTheNextToolIsAnsweredAtOnce)
{
    tool.close();
    // Waits until the service itself has noticed the closed connection. Otherwise the notification
    // could still go out on the old link and the trace below would not come.
    ASSERT_TRUE(testing_support::eventually([&] { return service().getProxy().getInputStream().getLink() == 0; }));
    service().queueMachineState(0);
    // The notification is dropped rather than kept for the next tool, whose first message must be
    // the reply to its own request.
    ASSERT_TRUE(testing_support::eventually([&] {
        const std::vector<std::string> texts = lines.texts("ADX");
        return std::count(texts.begin(), texts.end(), "No PC connected: notification not sent.") >= 1;
    }));
    // Nothing waits for an answer: the next tool's request is served at once, on stepped time
    // that does not move, and nothing is sent before its reply.
    awaitAccepting();
    ASSERT_TRUE(tool.connectWithin(port()));
    ASSERT_TRUE(tool.awaitAnnounced({kId}));
    EXPECT_EQ(ask(request("GetMachineMode")), kMachineMode);
}

TEST_F(AdxDialogueTest, ANotificationWhoseToolHasGoneIsNotWaitedForByTheNextTool)
{
    loadedSet();
    EXPECT_EQ(ask(parameterRequest(307, "notify")), statusFrame(true, 0));
    EXPECT_EQ(ask(changeParameter(307, "5")), statusFrame(true, 0));
    EXPECT_EQ(nextParameterData().size(), 1u);
    // Closed while the service still waits for the acknowledgement of the notification just read.
    tool.close();
    EXPECT_TRUE(lines.waitFor("ADX", "PC gone: notification not answered."));
    // No step() comes before this: the lost connection itself ends the wait, without the time-out
    // and the offline state that silence from a connected tool leads to.
    awaitAccepting();
    ASSERT_TRUE(tool.connectWithin(port()));
    ASSERT_TRUE(tool.awaitAnnounced({kId}));
    EXPECT_EQ(ask(request("GetMachineMode")), kMachineMode);
}

TEST_F(AdxDialogueTest, ACommandWhoseDeviceAnswersLateIsGivenUpAndAnsweredWith26)
{
    // The first part of the path is the name of the device, so the request reaches the one that
    // withholds its answer.
    const std::string load = request("LoadFile", ADX::CBody().text("Path", "LATE/x.exp"));
    ASSERT_TRUE(send(load));
    // The request must have reached the device before time is stepped, or the ticks would pass
    // before the time-out has started.
    ASSERT_TRUE(testing_support::eventually([&] { return late->hasRequest(); }));
    // The service starts the command's time-out after handing the request to the device.
    settle();
    step(ADX::CService::kCommandTimeoutMs / 10);
    EXPECT_EQ(next(), statusFrame(false, 26));
    EXPECT_TRUE(lines.waitFor("ADX", "Command execution time-out: <LoadFile>"));
    awaitAccepting();
    // The late answer reaches the command, which has been given up: nothing more is sent.
    ASSERT_TRUE(late->answerOne());
    // The command was already answered with 26, and a second reply would be taken by the tool for
    // the answer to its next request.
    EXPECT_EQ(next(300ms), "");
    EXPECT_EQ(ask(request("GetMachineMode")), kMachineMode);
    // A second time, the next request arrives before the late answer.
    ASSERT_TRUE(send(load));
    ASSERT_TRUE(testing_support::eventually([&] { return late->hasRequest(); }));
    settle();
    step(ADX::CService::kCommandTimeoutMs / 10);
    EXPECT_EQ(next(), statusFrame(false, 26));
    awaitAccepting();
    // Here the late answer comes after a new request has been sent. The tool must get the machine
    // mode once, with no reply to the old LoadFile before or after it.
    ASSERT_TRUE(send(request("GetMachineMode")));
    ASSERT_TRUE(late->answerOne());
    EXPECT_EQ(next(), kMachineMode);
    EXPECT_EQ(next(300ms), "");
}

}  // namespace

TEST_F(AdxDialogueTest, ACommandThatSucceedsIsRepliedToAndOneThatFailsGoesThroughTheExecutionError)
{
    // Each row names a trace of its own path and one of the other path, so the two together show
    // that success and failure do not share a route.
    const struct {
        std::string frame;
        std::string reply;
        const char* passed;   // how a line traced on the way starts
        const char* avoided;  // and one that is not traced
    } cases[] = {
        {request("GetMachineMode"), kMachineMode, "Enter state <SendReply>", "Error on command execution."},
        {parameterRequest(307, "Notify"), statusFrame(false, 1), "Error on command execution.", "Enter state <SendReply>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passed);
        // Needed between the rows: the first one traces the very state that the second must not
        // enter.
        lines.clear();
        EXPECT_EQ(ask(c.frame), c.reply);
        // Compares just the start of a line, so text that follows the given words does not matter.
        const auto tracedStart = [&](const char* start) {
            const std::vector<std::string> texts = lines.texts("ADX");
            return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.rfind(start, 0) == 0; });
        };
        // The reply can reach the tool before the trace is seen, so the line is waited for instead
        // of being looked up once.
        EXPECT_TRUE(testing_support::eventually([&] { return tracedStart(c.passed); }));
        // The check for a missing line means something only when the command has run its course,
        // so the service is first stepped back to accepting commands.
        ASSERT_TRUE(stepUntil(ADX::CService::kAcceptCommand));
        EXPECT_FALSE(tracedStart(c.avoided));
    }
}

// The parameter controller over a real loopback link: a PC tool listens to, changes and saves
// the parameters of a loaded public set on protocol id 1; bad requests are traced and not
// answered, and the controller goes on.
#include <gtest/gtest.h>

#include "ParamSystemTesting.h"
#include "messaging/SpdTesting.h"
#include "parameters/PAC/CParameterController.h"
#include "parameters/PAC/CParameterControllerMGR.h"
#include "parameters/PAC/TraceChannel.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CRwParamSet.h"

using namespace param_system_testing;
using PAC::CParameterController;
using PARI::CParameter;
using PARI::CVariant;
using spd_testing::SpdClient;

namespace {

constexpr std::uint8_t kPacId = CParameterController::protocolId;

std::string le32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}
std::string requestOf(std::int32_t command, std::int32_t id) { return le32(command) + le32(id); }
std::string requestOf(std::int32_t command, std::int32_t id, std::int32_t value)
{
    return requestOf(command, id) + le32(value);
}

class CParameterControllerTest : public ParamSystemTest {
protected:
    void SetUp() override
    {
        ParamSystemTest::SetUp();
        PAC::traceChannel().setLevel(TCSI::Level::Info);
        set = &loadedSet();
        tst.run([&] { set->addCallback(&counting); });
        connectTool();
    }
    void TearDown() override
    {
        tool.close();
        ParamSystemTest::TearDown();
        PAC::traceChannel().resetLevel();
    }
    void connectTool()
    {
        ASSERT_TRUE(tool.connectWithin(port()));
        // Id 1 is among the announced ones.
        std::vector<std::pair<int, int>> opened = spd_testing::recordsOf(tool.readMessageOf(0).value_or(""));
        EXPECT_NE(std::find(opened.begin(), opened.end(), std::pair<int, int>{1, kPacId}), opened.end());
    }
    bool send(const std::string& request) { return tool.sendMessage(kPacId, request); }
    // The text of the next answer; "" when none came.
    std::string answer()
    {
        const std::optional<std::string> message = tool.readMessageOf(kPacId);
        if (!message || message->size() < 2) return "";
        const std::size_t length = static_cast<unsigned char>((*message)[0]) | static_cast<unsigned char>((*message)[1]) << 8;
        EXPECT_EQ(message->size(), length + 2) << "one string, nothing after it";
        return message->substr(2, length);
    }
    // Changes a text parameter from a sender thread of the test.
    void changeText(std::int32_t id, const std::string& text)
    {
        Worker sender = worker("TXT");
        auto& requests = makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(sender);
        sender.run([&] { requests.send(MMU::CRcPtr<CParameter>(new CParameter(id, new CVariant(text)))); });
    }

    PARI::CPublicParamSetPacker* set = nullptr;
    CountingCB& counting = countingCB();
    SpdClient tool;
};

}  // namespace

TEST_F(CParameterControllerTest, ListenChangeAndSaveAsTheToolSeesThem)
{
    // 1: the current value at once, in the form of its type.
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 307)));
    EXPECT_EQ(answer(), "4 307 800");
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 14)));
    EXPECT_EQ(answer(), "4 14 2.500000");
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 259)));
    EXPECT_EQ(answer(), "4 259 hello");
    EXPECT_TRUE(lines.waitFor("PAC", "Start listen Parameter 307"));

    // 3: a change request with a long, whose announcement comes back (clamped to the range).
    ASSERT_TRUE(send(requestOf(CParameterController::Change, 307, 20)));
    EXPECT_EQ(answer(), "4 307 20");
    ASSERT_TRUE(send(requestOf(CParameterController::Change, 307, 5000)));
    EXPECT_EQ(answer(), "4 307 1000");
    ASSERT_TRUE(send(requestOf(CParameterController::Change, 14, 3)));
    EXPECT_EQ(answer(), "4 14 3.000000");
    // A long text comes whole.
    const std::string text(200, 't');
    changeText(259, text);
    EXPECT_EQ(answer(), "4 259 " + text);

    // 5: every public set saves; a second listen answers again; 2 ends the listening.
    ASSERT_TRUE(send(requestOf(CParameterController::Save, 0)));
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 307)));
    EXPECT_EQ(answer(), "4 307 1000");
    EXPECT_TRUE(eventually([&] { return counting.stores.load() == 1; }));
    ASSERT_TRUE(send(requestOf(CParameterController::StopListening, 307)));
    ASSERT_TRUE(send(requestOf(CParameterController::Change, 307, 30)));
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 14)));
    EXPECT_EQ(answer(), "4 14 3.000000") << "nothing about 307 came before";
}

TEST_F(CParameterControllerTest, BadRequestsAreTracedAndNotAnswered)
{
    struct Case {
        const char* what;
        std::string request;
        const char* trace;
    };
    const Case cases[] = {
        {"unknown command", requestOf(4, 0), "unknown command 4"},
        {"negative command", requestOf(-1, 307), "unknown command -1"},
        {"id outside the catalogue", requestOf(CParameterController::Listen, 5000), "unknown parameter id 5000"},
        {"id 0", requestOf(CParameterController::Change, 0, 1), "unknown parameter id 0"},
        {"command only", le32(CParameterController::Listen), "truncated request of 4 bytes refused"},
        {"empty", "", "truncated request of 0 bytes refused"},
        {"change without value", requestOf(CParameterController::Change, 307),
         "truncated change request of 8 bytes refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(send(c.request));
        EXPECT_TRUE(lines.waitFor("PAC", c.trace));
    }
    // The controller goes on: the next answer is that of the next good request.
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 307)));
    EXPECT_EQ(answer(), "4 307 800");
}

TEST_F(CParameterControllerTest, AnIdWithoutAnnouncementIsAnsweredOnceOneComes)
{
    // QEL_ACTUAL_MAX_SPEED (157) is in no public set.
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 157)));
    Worker announcer = worker("ANN");
    auto& announcements = makeOn<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>(announcer);
    announcer.run([&] { announcements.send(MMU::CRcPtr<CParameter>(new CParameter(157, new CVariant(650)))); });
    EXPECT_EQ(answer(), "4 157 650");
    // QEL_NEEDLE_WIDTH_RANGE: vectors are not sent.
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 330)));
    announcer.run([&] {
        announcements.send(MMU::CRcPtr<CParameter>(new CParameter(330, new CVariant(std::vector<double>{1.0, 3.0}))));
    });
    EXPECT_TRUE(lines.waitFor("PAC", "Parameter Type is not supported!"));
}

TEST_F(CParameterControllerTest, ListeningEndsWithTheLink)
{
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 307)));
    EXPECT_EQ(answer(), "4 307 800");
    tool.close();
    ASSERT_TRUE(lines.waitFor("PAC", "link lost: stop listen all Parameters"));
    connectTool();
    // The change is announced, but the new tool did not ask for it.
    Worker sender = worker("CHG");
    auto& requests = makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(sender);
    const int notifiedBefore = counting.notified.load();
    sender.run([&] { requests.sendLong(307, 40); });
    ASSERT_TRUE(eventually([&] { return counting.notified.load() > notifiedBefore; }));
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 14)));
    EXPECT_EQ(answer(), "4 14 2.500000");
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 307)));
    EXPECT_EQ(answer(), "4 307 40");
}

// What was meant for a tool that has gone goes with it: an announcement of a listened id that
// waited on the controller's thread while the tool left and the next one came, and requests of
// the old tool, reach nobody.
TEST_F(CParameterControllerTest, WhatWaitedForAToolThatLeftNeverReachesTheNextTool)
{
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 307)));
    EXPECT_EQ(answer(), "4 307 800");
    Worker sender = worker("CHG");
    auto& requests = makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(sender);
    auto& controllerThread = make<thread_manager_testing::OnThread>(PAC::CParameterControllerMGR::getInstance()->getThread());
    {
        const spd_testing::ThreadHold hold(controllerThread);
        const int notifiedBefore = counting.notified.load();
        sender.run([&] { requests.sendLong(307, 40); });
        ASSERT_TRUE(eventually([&] { return counting.notified.load() > notifiedBefore; }));
        ASSERT_TRUE(send(requestOf(CParameterController::Listen, 14)));
        tool.close();
        connectTool();
    }
    ASSERT_TRUE(lines.waitFor("PAC", "link lost: stop listen all Parameters"));
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 259)));
    EXPECT_EQ(answer(), "4 259 hello") << "nothing of the first tool's came before";
}

TEST_F(CParameterControllerTest, ABoolParameterIsAnsweredAsZeroOrOneAndAnyNumberButZeroSetsIt)
{
    // QEL_PRESSER_FOOT_IS_UP (54), held by a public set of its own.
    PARI::CRwParamSet given;
    given.addParameter(new CParameter(54, new CVariant(false)));
    makeOn<PARI::CPublicParamSetPacker>(tst, given);
    ASSERT_TRUE(send(requestOf(CParameterController::Listen, 54)));
    EXPECT_EQ(answer(), "4 54 0");
    const std::pair<std::int32_t, const char*> changes[] = {{5, "4 54 1"}, {0, "4 54 0"}, {-1, "4 54 1"}, {1, "4 54 1"}};
    for (const auto& [value, text] : changes) {
        ASSERT_TRUE(send(requestOf(CParameterController::Change, 54, value)));
        EXPECT_EQ(answer(), text) << value;
    }
}

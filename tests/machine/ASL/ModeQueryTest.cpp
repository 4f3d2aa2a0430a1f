// The sensor foot's mode query and the version record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KmtTesting.h"
#include "machine/ASL/CKmtCommand.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

using namespace kmt_testing;

namespace {

// The message boxes asked for.
class BoxProbe : public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowReceiver {
public:
    void receive(const UICI::CMsgUICMessageBoxShow& box) override
    {
        std::lock_guard lock(m_mutex);
        m_boxes.push_back(std::to_string(box.getBoxType()) + " " + box.getText());
    }
    std::vector<std::string> boxes()
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_boxes;
};

class ModeQueryTest : public KmtTest {
protected:
    // The probes are in place before the link is made, so announcements sent from then on are
    // recorded too. The expected parameter lists in the tests include these early entries.
    void SetUp() override
    {
        KmtTest::SetUp();
        ui = std::make_unique<messaging_testing::Worker>(worker("UI", 10));
        boxes = &makeOn<BoxProbe>(*ui);
        parameters = &makeOn<ParameterProbe>(*ui, std::vector<std::int32_t>{441, 442, 443, 444, 445, 446, 447, 448, 681, 682});
        kmt = &link(true);
        set = &commands(*kmt);
    }
    // Queues one mode query and ticks until a report beyond the earlier count is there. Without
    // that count, the report of the previous query would be returned at once.
    std::string mode()
    {
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(set->getMode.get(), &client);
        EXPECT_TRUE(tickUntil([&] { return client.reports().size() > before; }));
        return client.last();
    }
    // The order matters: the ASL side has to finish sending before the UI worker is flushed,
    // otherwise the probes could be read too early.
    void settleAll()
    {
        settle();
        ui->flush();
    }

    std::unique_ptr<messaging_testing::Worker> ui;
    BoxProbe* boxes = nullptr;
    ParameterProbe* parameters = nullptr;
    KmtLink* kmt = nullptr;
    KmtCommandSet* set = nullptr;
};

TEST_F(ModeQueryTest, TheModesOfBothSensorsAreCombinedAndAnUnknownOneSwitchesItsSensorOff)
{
    struct Row {
        const char* left;
        const char* right;
        std::string report;
    };
    // Equal modes are reported as they are, and two different ones as "mode 0". The row with "x"
    // has to come last, because it switches the right sensor off and only the left one's "a" is
    // left to report.
    for (const Row& row : {Row{"a", "a", "mode a"}, Row{"a", "p", "mode 0"}, Row{"p", "p", "mode p"}, Row{"a", "x", "mode a"}}) {
        SCOPED_TRACE(std::string(row.left) + row.right);
        left.answerAlways(bytes(row.left));
        right.answerAlways(bytes(row.right));
        EXPECT_EQ(mode(), row.report);
    }
    asl->run([&] {
        EXPECT_TRUE(kmt->getDevice()->isSensorActive(0));
        EXPECT_FALSE(kmt->getDevice()->isSensorActive(1));
        // A sensor switched off by the query is remembered by its index, here 1, so that a later
        // query can try it again.
        EXPECT_EQ(set->getMode->getReactivationList(), std::vector<std::int32_t>{1});
    });
    settleAll();
    EXPECT_EQ(parameters->of(681), std::vector<std::string>{"true"});
    // The right sensor was announced as present first and withdrawn after the unknown answer,
    // while the left one keeps its single "true".
    EXPECT_EQ(parameters->of(682), (std::vector<std::string>{"true", "false"}));
    // The switched-off sensor's half of the version record was announced empty.
    EXPECT_EQ(parameters->of(441), std::vector<std::string>{" / "});
    // The number in the line is the character code of the answer: "x" is 120.
    EXPECT_EQ(count(TCSI::Level::Info, "*** KMT(1) undefined Mode Result: 120"), 1u);
}

// Only the right sensor answers. Each query still reports "mode a", so the silent left sensor
// shows only in the trace and in the message box.
TEST_F(ModeQueryTest, ALeftSensorThatNeverAnswersIsReportedAtItsTenthMissAndThenLeftOff)
{
    right.answerAlways(bytes("a"));
    // Misses at the first query and at every second one after it: the tenth at the 18th.
    for (int query = 1; query <= 17; ++query) EXPECT_EQ(mode(), "mode a") << query;
    settleAll();
    // Nine misses so far, one short of the message.
    EXPECT_TRUE(boxes->boxes().empty());
    EXPECT_EQ(mode(), "mode a");
    settleAll();
    EXPECT_EQ(boxes->boxes(), std::vector<std::string>{"1 htm://m27.htm"});
    EXPECT_EQ(count(TCSI::Level::Error, "Left KMT-Sensor does not work"), 1u);
    // The first miss happens while the sensor is still active and needs no reactivation, so ten
    // misses leave nine of these lines.
    EXPECT_EQ(count(TCSI::Level::Info, "CGetMode::execute try to reactivate sensor(idx): 0"), 9u);
    // Six more queries, enough for several further tries if there were any. The box count and the
    // reactivation count must both stand still.
    for (int query = 19; query <= 24; ++query) EXPECT_EQ(mode(), "mode a") << query;
    settleAll();
    EXPECT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(count(TCSI::Level::Info, "CGetMode::execute try to reactivate sensor(idx): 0"), 9u);
    asl->run([&] { EXPECT_FALSE(kmt->getDevice()->isSensorActive(0)); });
}

TEST_F(ModeQueryTest, InTheServiceModeASilentSensorIsTriedAgainWithoutAMessage)
{
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender* modes = nullptr;
    // The sender is made, used and deleted on the UI worker.
    ui->run([&] { modes = new MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender; });
    ui->run([&] { modes->send(std::int32_t{2}, std::int32_t{49}); });
    // The mode change has to arrive before the first query, or the early misses would be counted
    // as in normal operation.
    settleAll();
    right.answerAlways(bytes("a"));
    for (int query = 1; query <= 24; ++query) EXPECT_EQ(mode(), "mode a") << query;
    settleAll();
    EXPECT_TRUE(boxes->boxes().empty());
    // The tries do not end at the tenth miss here, so the number is only bounded from below.
    EXPECT_GE(count(TCSI::Level::Info, "CGetMode::execute try to reactivate sensor(idx): 0"), 9u);
    ui->run([&] { delete modes; });
}

// While the whole foot counts as absent (unplugged), its silent sensor is no fault of its own:
// retried without a count and without a message, as in the service mode.
TEST_F(ModeQueryTest, ASilentSensorOfAnAbsentFootIsTriedAgainWithoutAMessage)
{
    // The flag is set through the class, not through one command, so it would outlast this test.
    // The destructor resets it on every way out of the test body.
    struct AbsentFoot {
        AbsentFoot() { ASL::CKmtCommand::setFootAbsent(true); }
        ~AbsentFoot() { ASL::CKmtCommand::setFootAbsent(false); }
    } absent;
    right.answerAlways(bytes("a"));
    for (int query = 1; query <= 24; ++query) EXPECT_EQ(mode(), "mode a") << query;
    settleAll();
    EXPECT_TRUE(boxes->boxes().empty());
    EXPECT_EQ(count(TCSI::Level::Error, "Left KMT-Sensor does not work"), 0u);
    EXPECT_GE(count(TCSI::Level::Info, "CGetMode::execute try to reactivate sensor(idx): 0"), 9u);
}

TEST_F(ModeQueryTest, NoSensorAnsweringAtAllIsAFailedQuery)
{
    // With both sensors disabled beforehand there is nobody to ask, and the query reports a
    // failure instead of a mode.
    asl->run([&] {
        kmt->getDevice()->disableSensor(0);
        kmt->getDevice()->disableSensor(1);
    });
    EXPECT_EQ(mode(), "failed");
    EXPECT_EQ(count(TCSI::Level::Error, "KMT-Command execution command CGetMode failed. First character:117"), 1u);
}

TEST_F(ModeQueryTest, TheVersionRecordAnnouncesBothSensorsInOneText)
{
    asl->run([&] {
        set->versions.setResolutionX(0, 0.1234F);
        set->versions.setSerialNumber(1, "0314317100");
        set->versions.setChassisNumber(0, "06333355");
    });
    settleAll();
    // Index 0 fills the half before the slash and index 1 the half after it. The resolution is cut
    // to two decimals, so 0.1234 reads "0.12", and a half that was not set stays empty.
    EXPECT_EQ(parameters->of(446), std::vector<std::string>{"0.12 / "});
    EXPECT_EQ(parameters->of(441), std::vector<std::string>{" / 0314317100"});
    EXPECT_EQ(parameters->of(442), std::vector<std::string>{"06333355 / "});
    const std::size_t before = parameters->seen().size();
    asl->run([&] { set->versions.clearAll(); });
    settleAll();
    const auto seen = parameters->seen();
    // Clearing announces each of the eight texts once per sensor, 8 x 2 = 16, including the texts
    // that were empty already.
    ASSERT_EQ(seen.size(), before + 16);
    for (std::int32_t id = 441; id <= 448; ++id) {
        const std::vector<std::string> texts = parameters->of(id);
        ASSERT_GE(texts.size(), 2u) << id;
        EXPECT_EQ(texts.back(), " / ") << id;
    }
    // The stored number is reset as well, not just the announced text.
    asl->run([&] { EXPECT_EQ(set->versions.getResolutionX(0), 0.0F); });
}

TEST_F(ModeQueryTest, AnIndexOtherThanTheTwoSensorsIsAProgrammingError)
{
    // Valid indexes are 0 and 1, so 2 is the first one outside. The death test runs the call in a
    // child process, so the fixture here survives it.
    EXPECT_DEATH(set->versions.getSerialNumber(2), "");
}

}  // namespace

// The running program's display shows values that come from outside it: the presser-foot
// tile of the stitch-regulation page follows the emulated machine's lever (its operating item),
// and its touch toggles the foot; the service motor test shows the motor's power while the
// motor runs; "1f) Service Check" shows its five service records, empty as shipped.
#include "ui/UICZorva/QelKmtTesting.h"

#include "../../machine/ShaftScripts.h"
#include "commands/CommandTesting.h"

#include <cstdlib>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The left bar's presser-foot tile.
constexpr int kFootX = 0, kFootY = 54, kFootW = 58, kFootH = 55;
// The service check's record rows.
constexpr int kRecordX = 6, kRecordY = 39, kRecordStep = 36, kRecordW = 467, kRecordH = 34;
// The motor test's power readout.
constexpr int kPowerX = 17, kPowerY = 160, kPowerW = 83, kPowerH = 54;

class QelDisplayValuesTest : public qel_kmt_testing::QelKmtTest {
protected:
    // The value as the parameter context answers it ("" when none comes).
    std::string valueOf(std::int32_t id)
    {
        if (!client.sendMessage(1, spd_testing::parameterRequest(1, id, 0))) return "";
        const std::string value = spd_testing::announcedValue(client, id).value_or("");
        client.sendMessage(1, spd_testing::parameterRequest(2, id, 0));
        return value;
    }
    bool becomes(std::int32_t id, const std::string& value)
    {
        for (int look = 0; look < 50; ++look) {
            if (valueOf(id) == value) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    bool changeItem(const std::string& item, int value)
    {
        return client.sendMessage(qel_kmt_testing::kGateway, "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"" + item +
                                                                 "\"</itemId><value>" + std::to_string(value) +
                                                                 "</value></CMsgPFEChangeItemValue>") &&
               client.readMessageOf(qel_kmt_testing::kGateway).value_or("").rfind("OK", 0) == 0;
    }
    // The first answer about the id on the parameter context that the test accepts, within 30 s.
    template <class Accept>
    bool answers(std::int32_t id, Accept accept)
    {
        const std::string prefix = "4 " + std::to_string(id) + " ";
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> answer = client.readMessageOf(1, 1s);
            if (answer && answer->size() > 2 && answer->substr(2).rfind(prefix, 0) == 0 &&
                accept(std::strtod(answer->c_str() + 2 + prefix.size(), nullptr)))
                return true;
        }
        return false;
    }
    std::string area(int x, int y, int w, int h) { return qel_display::settledArea(client, x, y, w, h); }
};

}  // namespace

TEST_F(QelDisplayValuesTest, ThePresserFootTileFollowsTheLeverAndItsTouchTogglesTheFoot)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    EXPECT_EQ(valueOf(54), "0");
    const std::string down = area(kFootX, kFootY, kFootW, kFootH);
    ASSERT_TRUE(changeItem("PresserFootLifted", 1));
    EXPECT_TRUE(becomes(54, "1")) << qel->output();
    const std::string up = area(kFootX, kFootY, kFootW, kFootH);
    EXPECT_TRUE(up != down);
    ASSERT_TRUE(changeItem("PresserFootLifted", 0));
    EXPECT_TRUE(becomes(54, "0")) << qel->output();
    EXPECT_TRUE(area(kFootX, kFootY, kFootW, kFootH) == down);
    // The tile itself raises the foot, and the lever's next move counts again.
    ASSERT_TRUE(display_snapshot::touch(client, kFootX + kFootW / 2, kFootY + kFootH / 2));
    EXPECT_TRUE(becomes(54, "1")) << qel->output();
    EXPECT_TRUE(area(kFootX, kFootY, kFootW, kFootH) == up);
    ASSERT_TRUE(changeItem("PresserFootLifted", 1));
    ASSERT_TRUE(changeItem("PresserFootLifted", 0));
    EXPECT_TRUE(becomes(54, "0")) << qel->output();
    shutDown();
}

TEST_F(QelDisplayValuesTest, TheMotorTestShowsTheMotorsPowerWhileTheMotorRuns)
{
    // The safety circuit's watchdog would stop the motor on a host that delays a thread.
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4,UMS=4"},
                                  [](const std::filesystem::path& root) { shaft_scripts::unwatchThreads(root / "ThreadOwnerData.xml"); }));
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(qel_kmt_testing::kGateway, "SUBSCRIBE CMsgMACSystemModeChanged"));
    ASSERT_TRUE(qel_display::changeModeUntilShown(client, 2, 0, "service-running-main-menu")) << qel->output();
    ASSERT_TRUE(subscribe("CMsgSRCTestResponse"));
    // "6", then "m": the page starts the test, whose shipped stub passes.
    ASSERT_TRUE(display_snapshot::touch(client, 390, 129));
    ASSERT_TRUE(display_snapshot::touch(client, 240, 188));
    ASSERT_NE(gatewaySent({"CMsgSRCTestResponse", "<Response>3"}, 30s), "") << qel->output();
    const std::string standing = area(kPowerX, kPowerY, kPowerW, kPowerH);
    // The drive turns the shaft at 700 rpm for about seven seconds, the safety circuit kept armed.
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, 152, 0)));
    using namespace shaft_scripts;
    ASSERT_TRUE(client.sendMessage(2, spd_testing::scriptRequest(script(withSafetyCircuit(
                                          25, {move("USC_NeedleStopTop", 700, 80, "CCmdUMSMoveToWindow", 30000)})))));
    EXPECT_TRUE(answers(152, [](double watt) { return watt > 5.0; })) << qel->output();
    EXPECT_TRUE(area(kPowerX, kPowerY, kPowerW, kPowerH) != standing) << "the readout shows";
    EXPECT_TRUE(answers(152, [](double watt) { return watt < 1.0; })) << "the shaft stopped: " << qel->output();
    client.readMessageOf(2, 30s);
    shutDown();
}

TEST_F(QelDisplayValuesTest, TheServiceCheckShowsItsFiveRecordsAndANewOne)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(qel_kmt_testing::kGateway, "SUBSCRIBE CMsgMACSystemModeChanged"));
    ASSERT_TRUE(qel_display::changeModeUntilShown(client, 2, 0, "service-running-main-menu")) << qel->output();
    // "1", then "f", then the page button to the second card.
    ASSERT_TRUE(display_snapshot::touch(client, 90, 70));
    ASSERT_TRUE(display_snapshot::touch(client, 60, 129));
    ASSERT_TRUE(qel_display::reported(client, 2, 24, 20s)) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 282, 244));
    // A row is drawn when it holds more than its background's colour.
    const auto drawn = [](const std::string& row) {
        for (std::size_t at = 4; at + 4 <= row.size(); at += 4) {
            if (row.compare(at, 4, row, 0, 4) != 0) return true;
        }
        return false;
    };
    std::string rows[5];
    for (int slot = 0; slot < 5; ++slot) {
        rows[slot] = area(kRecordX, kRecordY + kRecordStep * slot, kRecordW, kRecordH);
        EXPECT_TRUE(drawn(rows[slot])) << "record " << slot + 1;
    }
    using namespace command_testing;
    ASSERT_TRUE(client.sendMessage(2, spd_testing::scriptRequest(script({element(
                                          "CCmdPARChangeParameter", attribute("ParamName", text("SRC_MAINTENANCE3")) +
                                                                        "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
                                                                        "<VARIANT_VALUE>\"Halvorn 01012026\"</VARIANT_VALUE></ParamValue>")}))));
    EXPECT_TRUE(client.readMessageOf(2, 30s));
    EXPECT_TRUE(becomes(480, "Halvorn 01012026"));
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(area(kRecordX, kRecordY + kRecordStep * slot, kRecordW, kRecordH) != rows[slot], slot == 2) << "record " << slot + 1;
    }
    shutDown();
}

// The running program's display shows values that come from outside it: the presser-foot
// tile of the stitch-regulation page follows the emulated machine's lever (its operating item),
// and its touch toggles the foot.
#include "ui/UICZorva/QelKmtTesting.h"

#include <utility>

namespace {

using namespace std::chrono_literals;

// The left bar's presser-foot tile.
constexpr int kFootX = 0, kFootY = 54, kFootW = 58, kFootH = 55;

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
    // The pixels of an area once two snapshots 200 ms apart agree there.
    std::string area(int x, int y, int w, int h)
    {
        std::string last;
        for (int attempt = 0; attempt < 30; ++attempt) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (!pixels || pixels->size() < 480 * 272 * 4) continue;
            std::string part;
            for (int row = y; row < y + h; ++row) part += pixels->substr(std::size_t(row * 480 + x) * 4, std::size_t(w) * 4);
            if (part == last) return part;
            last = part;
            std::this_thread::sleep_for(200ms);
        }
        return last;
    }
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

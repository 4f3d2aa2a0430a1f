// The running program's profile page and too-fast warning: a PC tool touches the left bar's
// profile tile through the display snapshot, finds the list of the shipped profiles, touches
// the second row and reads the new profile index and the save through the message gateway; a
// fabric-too-fast report from the tool makes the sewing card blink in successive snapshots for
// about 1.5 s.
#include "ui/UICZorva/QelKmtTesting.h"

#include <cstdlib>

#include "../../machine/ShaftScripts.h"

namespace {

using namespace std::chrono_literals;

class QelKmtProfilesTest : public qel_kmt_testing::QelKmtTest {
protected:
    // A long parameter as a remote script reads it (-1 when the script fails).
    double parameter(const std::string& name)
    {
        if (!client.sendMessage(2, spd_testing::scriptRequest(shaft_scripts::script({shaft_scripts::parameterToVariable(name, "v")}))))
            return -1.0;
        const std::string answer = client.readMessageOf(2, 60s).value_or("");
        return shaft_scripts::variableOf(answer, "v").value_or(-1.0);
    }
};

}  // namespace

TEST_F(QelKmtProfilesTest, TheProfileTileListsTheShippedProfilesAndARowTouchChoosesOne)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    EXPECT_EQ(parameter("QEL_PROFILE_IDX"), 0.0);
    ASSERT_TRUE(subscribe("CMsgPARChangeParameter"));
    ASSERT_TRUE(subscribe("CMsgPARSaveParameterSettings"));
    ASSERT_TRUE(display_snapshot::touch(client, 29, 108 + 27));
    EXPECT_TRUE(settlesOn("stitch-regulation-profiles")) << qel->output();

    // Row 2: content (55, 0), frame (18, 47), list (27, 0), row y 43.
    ASSERT_TRUE(display_snapshot::touch(client, 55 + 18 + 27 + 120, 47 + 43 + 21));
    const std::string request = gatewaySent({"<PARAM_ID>662 </PARAM_ID>"});
    const std::size_t value = request.find("<VARIANT_VALUE>");
    ASSERT_NE(value, std::string::npos) << request;
    EXPECT_EQ(std::strtod(request.c_str() + value + std::strlen("<VARIANT_VALUE>"), nullptr), 1.0) << request;
    EXPECT_NE(gatewaySent({"CMsgPARSaveParameterSettings"}), "");
    double index = -1.0;
    for (int look = 0; look < 50 && (index = parameter("QEL_PROFILE_IDX")) != 1.0; ++look) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(index, 1.0);
    // The second profile's stitch density is applied, and the sewing page comes back.
    double spi = -1.0;
    for (int look = 0; look < 50 && (spi = parameter("KMT_SPI")) != 12.0; ++look) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(spi, 12.0);
    shutDown();
}

TEST_F(QelKmtProfilesTest, AFabricTooFastReportBlinksOverTheSewingPageForAboutASecondAndAHalf)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    const std::optional<std::string> page = display_snapshot::snapshot(client);
    ASSERT_TRUE(page);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.sendMessage(qel_kmt_testing::kGateway,
                                   "<CMsgASLFabricMovedTooFast ID=\"0 \" VERSION=\"0 \"></CMsgASLFabricMovedTooFast>"));
    ASSERT_TRUE(client.readMessageOf(qel_kmt_testing::kGateway).value_or("").rfind("OK", 0) == 0) << qel->output();
    // Successive snapshots: 'w' the warning drawn, '.' the page itself (blink off or gone).
    std::string marks;
    std::chrono::steady_clock::duration lastWarning{};
    // Sampled as fast as snapshots come, until no warning has shown for a second.
    const auto quiet = [&] {
        const auto since = std::chrono::steady_clock::now() - sent;
        return !marks.empty() && marks.back() == '.' && since - lastWarning > 1s;
    };
    while (!quiet() && std::chrono::steady_clock::now() - sent < 20s) {
        const std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (!pixels) continue;
        const bool warning = *pixels != *page;
        if (warning) lastWarning = std::chrono::steady_clock::now() - sent;
        if (marks.empty() || marks.back() != (warning ? 'w' : '.')) marks += warning ? 'w' : '.';
    }
    EXPECT_NE(marks.find("w.w"), std::string::npos) << marks << " blinks";
    EXPECT_EQ(marks.back(), '.') << marks;
    EXPECT_GE(lastWarning, 1000ms);
    EXPECT_LE(lastWarning, 3500ms);
    shutDown();
}

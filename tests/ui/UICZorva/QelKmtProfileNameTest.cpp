// The running program's profile name as a person gives it: the second profile's editing card,
// its name button, the on-screen keyboard through the display snapshot, OK and save. The name
// reaches the parameter as a text, is kept in the stored profile over a restart (choosing the
// profile again brings it back from the profile's own entry), and a cancelled name box changes
// nothing stored.
#include "ui/UICZorva/QelKmtTesting.h"

#include <utility>


namespace {

using namespace std::chrono_literals;

// The display's points of the profile page (content panel at x 55).
constexpr std::pair<int, int> kProfileTile{29, 135};
// The second row's select icon: list frame (18, 47), list (27, 0), row y 43, icon (288, 0).
constexpr std::pair<int, int> kSecondRowIcon{55 + 18 + 27 + 288 + 25, 47 + 43 + 20};
// The first row's name: a click on it chooses the first profile and leaves the page.
constexpr std::pair<int, int> kFirstRow{55 + 18 + 27 + 120, 47 + 21};
// The editing card's name button w5284 and save button w5269 (settings panel at (18, 46)).
constexpr std::pair<int, int> kNameButton{55 + 61 + 124, 5 + 18};
constexpr std::pair<int, int> kSaveButton{55 + 18 + 318 + 37, 46 + 166 + 24};
// The name strip's text panel, where the name shows.
constexpr int kNameX = 55 + 61 + 33, kNameY = 5 + 9, kNameW = 194, kNameH = 19;
// The text box: its input line (a click clears it), the keyboard's card switches and keys
// (deck at y 51, key (column, row) at x 15 + 50 column, y 1 + 42 row), confirm and cancel.
constexpr std::pair<int, int> kInputLine{16 + 149, 10 + 19};
constexpr std::pair<int, int> kLowerCase{11 + 75 + 41, 214 + 26};
constexpr std::pair<int, int> kConfirm{386 + 41, 215 + 26};
constexpr std::pair<int, int> kCancel{311 + 41, 215 + 26};
std::pair<int, int> key(int column, int row) { return {15 + 50 * column + 25, 51 + 1 + 42 * row + 20}; }

class QelKmtProfileNameTest : public qel_kmt_testing::QelKmtTest {
protected:
    bool touch(std::pair<int, int> at)
    {
        const bool done = display_snapshot::touch(client, at.first, at.second);
        std::this_thread::sleep_for(600ms);
        return done;
    }
    // The live profile name as the parameter context answers it ("" when none comes).
    std::string liveName()
    {
        if (!client.sendMessage(1, spd_testing::parameterRequest(1, 665, 0))) return "";
        const std::string value = spd_testing::announcedValue(client, 665).value_or("");
        client.sendMessage(1, spd_testing::parameterRequest(2, 665, 0));
        return value;
    }
    // Waits until the live name is the text.
    bool nameBecomes(const std::string& text)
    {
        for (int look = 0; look < 50; ++look) {
            if (liveName() == text) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    // Waits until two snapshots 200 ms apart agree: the page's faders have ended.
    void settle()
    {
        std::optional<std::string> last;
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && last && *pixels == *last) return;
            last = std::move(pixels);
            std::this_thread::sleep_for(200ms);
        }
    }
    // The name strip's pixels once the display has settled.
    std::string nameStrip() { return qel_display::settledArea(client, kNameX, kNameY, kNameW, kNameH); }
    // The program again on the same data folder, at its stitch-regulation page.
    void restart()
    {
        ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
        ASSERT_TRUE(client.awaitAnnounced({qel_kmt_testing::kGateway}, false, 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("CUIWinKMT: screen built", 60s)) << qel->output();
        nameStrip();
    }
    void openSecondProfile()
    {
        ASSERT_TRUE(touch(kProfileTile));
        ASSERT_TRUE(settlesOn("stitch-regulation-profiles")) << qel->output();
        ASSERT_TRUE(touch(kSecondRowIcon));
        ASSERT_TRUE(nameBecomes("Quilting")) << qel->output();
    }
};

}  // namespace

TEST_F(QelKmtProfileNameTest, ATypedNameIsStoredWithTheProfileAndACancelledBoxLeavesIt)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    EXPECT_EQ(liveName(), "Standard");
    ASSERT_NO_FATAL_FAILURE(openSecondProfile());
    const std::string shipped = nameStrip();
    ASSERT_TRUE(subscribe("CMsgPARChangeParameter"));

    // "Quilt": Q, then the lower case u, i, l, t. The box opens on the live name.
    ASSERT_TRUE(touch(kNameButton));
    ASSERT_TRUE(touch(kInputLine));
    for (const auto& at : {key(7, 1), kLowerCase, key(2, 2), key(8, 0), key(2, 1), key(1, 2)}) ASSERT_TRUE(touch(at));
    ASSERT_TRUE(touch(kConfirm));
    // The request holds the typed text as its value.
    const std::string request = gatewaySent({"<PARAM_ID>665 </PARAM_ID>"});
    EXPECT_NE(request.find("<VARIANT_TYPE>4 </VARIANT_TYPE>"), std::string::npos) << request;
    EXPECT_NE(request.find("\"Quilt\""), std::string::npos) << request;
    ASSERT_TRUE(nameBecomes("Quilt")) << qel->output();
    const std::string typed = nameStrip();
    EXPECT_TRUE(typed != shipped);
    // Stored with the profile: no box asks for a name, the settings are saved.
    ASSERT_TRUE(subscribe("CMsgPARSaveParameterSettings"));
    ASSERT_TRUE(touch(kSaveButton));
    EXPECT_NE(gatewaySent({"CMsgPARSaveParameterSettings"}), "");
    shutDown();

    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(liveName(), "Quilt") << qel->output();
    // The first profile and back: the name comes from the second profile's entry.
    ASSERT_TRUE(touch(kProfileTile));
    settle();
    ASSERT_TRUE(touch(kFirstRow));
    ASSERT_TRUE(nameBecomes("Standard")) << qel->output();
    settle();
    ASSERT_TRUE(touch(kProfileTile));
    settle();
    ASSERT_TRUE(touch(kSecondRowIcon));
    ASSERT_TRUE(nameBecomes("Quilt")) << qel->output();
    EXPECT_TRUE(nameStrip() == typed);

    // The name box cancelled after a new text was typed: nothing changes.
    ASSERT_TRUE(subscribe("CMsgPARChangeParameter"));
    ASSERT_TRUE(touch(kNameButton));
    ASSERT_TRUE(touch(kInputLine));
    ASSERT_TRUE(touch(key(0, 0)));
    ASSERT_TRUE(touch(kCancel));
    EXPECT_EQ(gatewaySent({"<PARAM_ID>665 </PARAM_ID>"}, 3s), "");
    EXPECT_EQ(liveName(), "Quilt");
    EXPECT_TRUE(nameStrip() == typed);
    shutDown();
}

// Settings the display's auto-save stores come back after a restart as stored, though the
// stitch regulator applies the current profile when it first shows: the profile fills only
// what holds no stored value of its own.
TEST_F(QelKmtProfileNameTest, StoredSettingsSurviveTheProfileAppliedAtTheFirstStart)
{
    struct Setting {
        std::int32_t id;
        std::int32_t value;
    };
    const Setting settings[] = {{307, 1000}, {641, 320}};
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    const std::filesystem::path stored = folder.root / "UserSettings.oba";
    for (const Setting& s : settings) {
        ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, s.id, 0)));
        spd_testing::announcedValue(client, s.id);
        ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(3, s.id, s.value)));
        EXPECT_EQ(spd_testing::announcedValue(client, s.id), std::to_string(s.value));
    }
    // The display saves a second after the last change.
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(std::filesystem::exists(stored));
    shutDown();

    ASSERT_NO_FATAL_FAILURE(restart());
    for (const Setting& s : settings) {
        ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, s.id, 0)));
        EXPECT_EQ(spd_testing::announcedValue(client, s.id), std::to_string(s.value)) << s.id;
    }
    // What nothing stored still comes from the profile.
    EXPECT_EQ(liveName(), "Standard");
    shutDown();
}

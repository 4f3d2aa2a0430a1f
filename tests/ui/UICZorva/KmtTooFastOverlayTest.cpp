// The stitch-regulator window's fabric-too-fast overlay: shown only with the beep set and the
// audio on, still for 5 kit ticks, then blinking 4 off and 4 on until 1500 ms after the last
// report, started again with the still picture; without a warning touches reach the pages.
#include "ui/UICZorva/KmtWindowTesting.h"

#include "interfaces/ASLI/StitchRegulatorMessages.h"

namespace kmt_too_fast_overlay_test {

using kmt_testing::KmtWindowTest;
using PARI::CParameter;
using PARI::CVariant;

// The foot button of the sewing page's left bar.
constexpr int kTooFastFootButton[] = {29, 54 + 27};

class KmtTooFastOverlayTest : public KmtWindowTest {
protected:
    void warningSetting(std::int32_t beep, bool audio)
    {
        announce(long_(101, beep, 0, 2));
        announce(new CParameter(84, new CVariant(audio), new CVariant(false), new CVariant(true)));
    }
    void tooFast()
    {
        ui.run([&] { ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastSender().send(); });
        settle();
    }
    // One kit tick of 50 ms with the five framework ticks of its time.
    void step50()
    {
        advance(5);
        ticks(1);
    }
    // What the overlay shows: '.' nothing (the empty card), 'S' the still picture, '-' the blink
    // off, '#' the blink on.
    char shown()
    {
        if (card("tooFast") != 1) return '.';
        if (card("tooFast.steps") == 0) return 'S';
        return card("tooFast.flashing") == 1 ? '#' : '-';
    }
    // What the overlay shows after each of n kit ticks.
    std::string run(int n)
    {
        std::string marks;
        for (int i = 0; i < n; ++i) {
            step50();
            marks += shown();
        }
        return marks;
    }
};

TEST_F(KmtTooFastOverlayTest, AWarningStandsStillThenBlinksUntil1500msAfterTheLastReport)
{
    warningSetting(1, true);
    showSewing();
    EXPECT_EQ(shown(), '.');
    tooFast();
    EXPECT_EQ(shown(), 'S');
    EXPECT_EQ(run(21), "SSSS----####----####-");
    // A report 1050 ms after the first holds the warning 1500 ms longer.
    tooFast();
    EXPECT_EQ(run(29), "---####----####----####----##");
    EXPECT_EQ(run(2), "..");
    // A new warning starts again with the still picture.
    tooFast();
    EXPECT_EQ(run(3), "SSS");
}

TEST_F(KmtTooFastOverlayTest, AShortWarningShowsOnlyTheStillPicture)
{
    warningSetting(1, true);
    showSewing();
    tooFast();
    advance(40);
    EXPECT_EQ(shown(), 'S');
    advance(110);
    EXPECT_EQ(shown(), '.');
}

TEST_F(KmtTooFastOverlayTest, WithoutTheBeepOrTheAudioNothingShows)
{
    const std::pair<std::int32_t, bool> table[] = {{0, true}, {1, false}, {0, false}, {2, true}};
    showSewing();
    for (const auto& [beep, audio] : table) {
        warningSetting(beep, audio);
        tooFast();
        EXPECT_EQ(shown(), beep > 0 && audio ? 'S' : '.') << beep << " " << audio;
        advance(160);
        EXPECT_EQ(shown(), '.');
    }
}

TEST_F(KmtTooFastOverlayTest, TouchesPassTheEmptyCardAndNotTheWarning)
{
    warningSetting(1, true);
    showSewing();
    tap(kTooFastFootButton[0], kTooFastFootButton[1]);
    EXPECT_EQ(requested(54), (std::vector<double>{1.0})) << "the foot button toggles";
    tooFast();
    tap(kTooFastFootButton[0], kTooFastFootButton[1]);
    EXPECT_EQ(requested(54), (std::vector<double>{1.0})) << "the warning takes the touch";
    EXPECT_EQ(run(12), "SSSS----####");
    EXPECT_TRUE(matchesGolden("kmt-too-fast"));
}

}  // namespace kmt_too_fast_overlay_test

// What the running program draws: qel --headless on the shipped data shows nothing new while
// its settled sewing page does not change, and a touch of a mode tab redraws only the areas
// that changed (on the page and, apart from it, in the simulator's window), never one area
// that spans both (the host window's "Shown" lines).
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "messaging/ShippedQel.h"
#include "platform/peg/PegTypes.h"
#include "ui/UICUtil/DisplaySnapshot.h"

namespace {

using namespace std::chrono_literals;

class QelIdleDisplayTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // The display once two snapshots 200 ms apart are the same and nothing has been shown for a
    // second, within 30 s: a slide stalled on a busy host gives two equal snapshots too.
    bool settled()
    {
        std::optional<std::string> last;
        std::size_t quietFrom = qel->output().size();
        auto quietSince = std::chrono::steady_clock::now();
        for (int attempt = 0; attempt < 150; ++attempt) {
            std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (!shownAfter(quietFrom).empty()) {
                quietFrom = qel->output().size();
                quietSince = std::chrono::steady_clock::now();
            }
            const bool quiet = std::chrono::steady_clock::now() - quietSince >= 1s;
            if (quiet && pixels && last && *pixels == *last) return true;
            last = std::move(pixels);
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    // The areas shown in the output after the offset.
    std::vector<PegRect> shownAfter(std::size_t from) const
    {
        static const std::regex line(R"(Shown (\d+),(\d+) (\d+) x (\d+), drawn in \d+ us)");
        const std::string out = qel->output().substr(from);
        std::vector<PegRect> shown;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
            shown.push_back(PegRect::Sized(std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])));
        }
        return shown;
    }
};

}  // namespace

TEST_F(QelIdleDisplayTest, TheSettledSewingPageDrawsNothingAndATabRedrawsOnlyWhatChanged)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UUIWin32=4,MAC=4"}));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << program.output();
    ASSERT_TRUE(settled()) << program.output();

    std::size_t from = program.output().size();
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(shownAfter(from).empty()) << program.output().substr(from);

    // The mode 1 tab of the page, at (452, 102) of the display, which the window shows at (247, 91).
    from = program.output().size();
    ASSERT_TRUE(display_snapshot::touch(client, 452, 102));
    ASSERT_TRUE(settled()) << program.output();
    const std::vector<PegRect> shown = shownAfter(from);
    ASSERT_FALSE(shown.empty()) << program.output().substr(from);
    const PegRect display = PegRect::Sized(247, 91, 480, 272);
    for (const PegRect& r : shown) {
        EXPECT_TRUE(display.Contains(r) || !display.Overlap(r)) << r.wLeft << "," << r.wTop << " " << r.Width() << " x " << r.Height();
        EXPECT_LT(r.Width() * r.Height(), 480 * 272) << "less than the whole display";
    }

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

// The running program with the sewing UI's test screen and the pattern-control stand-in: a PC
// tool opens the editor's page, places three points by touch and taps apply. The display
// shows the points, the program is stored as "ornavia.usd" in the data folder and the
// stand-in takes the new combination both from the bus and as the control's load message.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "support/BuildPaths.h"
#include "support/SensorFootTesting.h"
#include "ui/UICSew/QelSewTestScreen.h"

namespace {

using namespace std::chrono_literals;

constexpr int kToAdvisorKey[] = {250, 247};
constexpr int kToEditorKey[] = {395, 249};
constexpr int kEditorApplyKey[] = {357, 22};
constexpr int kEditorBackKey[] = {435, 230};
constexpr int kEditorPointKey[] = {357, 178};
// The editor's view shows x 0 at pixel 159 and y 0 at its top (pixel 10), 16 pixels a millimetre.
constexpr int kEditorTaps[][2] = {{159, 26}, {191, 58}, {143, 106}};
const PegRect kEditorArea(10, 10, 309, 261);
// A pixel of the editor's view between the grid lines: the page shows through there.
constexpr int kEditorBetweenLines[] = {167, 18};

class QelSewEditorTest : public sew_testing::QelSewTestScreen {
protected:
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }
    // The first snapshot for which the test holds, within 10 s.
    template <class Test>
    std::optional<std::string> awaitShown(Test test)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::optional<std::string> pixels = top();
            if (pixels && test(*pixels)) return pixels;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }
    // From the first page through the advisor to the stitch editor, seen in the snapshot.
    void openEditor()
    {
        ASSERT_TRUE(display_snapshot::touch(client, kToAdvisorKey[0], kToAdvisorKey[1]));
        ASSERT_TRUE(display_snapshot::touch(client, kToEditorKey[0], kToEditorKey[1]));
        ASSERT_TRUE(awaitShown([](const std::string& pixels) {
            return display_snapshot::pixel(pixels, kEditorBetweenLines[0], kEditorBetweenLines[1]) == sew_testing::kTestScreenColour;
        })) << qel->output();
    }
    static std::string readAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // One piece a line in the file; the document itself has no line breaks.
    static std::string goldenText(const char* name)
    {
        std::ifstream in(std::filesystem::path(QEL_SOURCE_DIR) / "tests/ui/UICSew/golden" / name, std::ios::binary);
        std::string text, line;
        while (std::getline(in, line)) text += line;
        return text;
    }
};

}  // namespace

TEST_F(QelSewEditorTest, APcToolPlacesThreePointsAndAppliesThemAsAStitchProgram)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(true));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("CSewPatternControlStandIn: load", 60s)) << program.output();
    ASSERT_TRUE(firstPage()) << program.output();

    ASSERT_NO_FATAL_FAILURE(openEditor());
    // Placing points one by one.
    ASSERT_TRUE(display_snapshot::touch(client, kEditorPointKey[0], kEditorPointKey[1]));
    for (const auto& point : kEditorTaps) ASSERT_TRUE(display_snapshot::touch(client, point[0], point[1]));

    const std::string busLoad = "CSewPatternControlStandIn: load\n";
    const std::string controlLoad = "CSewPatternControlStandIn: load (CMsgSWCLoadNewCombination)";
    const std::size_t busLoads = count(program.output(), busLoad), controlLoads = count(program.output(), controlLoad);
    ASSERT_TRUE(display_snapshot::touch(client, kEditorApplyKey[0], kEditorApplyKey[1]));
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (count(program.output(), busLoad) > busLoads && count(program.output(), controlLoad) > controlLoads) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GT(count(program.output(), busLoad), busLoads) << program.output();
    EXPECT_GT(count(program.output(), controlLoad), controlLoads) << program.output();

    const std::filesystem::path stored = folder.root / "ornavia.usd";
    ASSERT_TRUE(std::filesystem::exists(stored)) << program.output();
    EXPECT_EQ(readAll(stored), goldenText("editor-three-points-v2.txt"));
    // The three points, the last one current.
    std::optional<std::string> shown;
    for (int attempt = 0; attempt < 100 && !(shown && matchesArea(*shown, kEditorArea, "sew-editor-three-points")); ++attempt) {
        std::this_thread::sleep_for(100ms);
        shown = top();
    }
    ASSERT_TRUE(shown) << program.output();
    EXPECT_TRUE(matchesArea(*shown, kEditorArea, "sew-editor-three-points"));
    // Back to the drawings: the pattern's view covers the editor's place again.
    ASSERT_TRUE(display_snapshot::touch(client, kEditorBackKey[0], kEditorBackKey[1]));
    EXPECT_TRUE(awaitShown([](const std::string& pixels) {
        return display_snapshot::pixel(pixels, kEditorBetweenLines[0], kEditorBetweenLines[1]) != sew_testing::kTestScreenColour;
    })) << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}

TEST_F(QelSewEditorTest, TheShippedProgramMakesNoMemoryStickDeviceWithoutADesignEngine)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(false));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(firstPage()) << program.output();
    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(program.output().find("CUICSewUSBStickDevice"), std::string::npos) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

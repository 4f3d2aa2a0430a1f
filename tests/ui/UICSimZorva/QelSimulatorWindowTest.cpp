// The simulator window in the running program (QelSimulatorWindow.h): the 978 x 900 picture
// with the display set in, the controls a mouse click reaches (one row per click with what the
// machine hears), and the looks that follow the emulator's items.
#include "ui/UICSimZorva/QelSimulatorWindow.h"

#include <algorithm>
#include <cmath>

#include "ui/UICUtil/DisplaySnapshot.h"

namespace {

using namespace std::chrono_literals;
using sim_testing::ItemRequest;
using sim_testing::Surface;


constexpr COLORVAL kScreenHole = 0x101216;

// The machine's picture around the display: the screen hole's edge just outside the inset.
bool framed(const Surface& s)
{
    if (s.width != 978 || s.height != 900) return false;
    for (int y = 95; y < 360; y += 5) {
        if (s.at(246, y) != kScreenHole || s.at(727, y) != kScreenHole) return false;
    }
    for (int x = 250; x < 724; x += 5) {
        if (s.at(x, 90) != kScreenHole || s.at(x, 363) != kScreenHole) return false;
    }
    return true;
}

class QelSimulatorWindowTest : public sim_testing::QelSimulatorWindow {};

TEST_F(QelSimulatorWindowTest, TheSurfaceIsTheMachineWithTheDisplaySetInAndTheSnapshotShowsTheInsetOnly)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator("SYM=4,UUIWin32=4"));
    std::this_thread::sleep_for(2s);
    const std::optional<Surface> surface = dumpWhen(framed);
    ASSERT_TRUE(surface) << qel->output();
    EXPECT_TRUE(qel->output().find("CUICSimVX1MGR->doCreateSubSystem()") != std::string::npos) << qel->output();
    EXPECT_TRUE(qel->output().find("Window open: 978 x 900") != std::string::npos);

    // The display's pictures lie inside the frame: the snapshot is the inset's client area.
    std::optional<std::string> pixels;
    std::string problem;
    for (int attempt = 0; attempt < 40; ++attempt) {
        pixels = display_snapshot::snapshot(client);
        const std::optional<Surface> now = dump();
        ASSERT_TRUE(pixels && now);
        ASSERT_EQ(pixels->size(), std::size_t(480) * 272 * 4);
        problem.clear();
        for (int y = 0; y < 272 && problem.empty(); ++y) {
            for (int x = 0; x < 480; ++x) {
                if (display_snapshot::pixel(*pixels, x, y) != now->at(247 + x, 91 + y)) {
                    problem = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    break;
                }
            }
        }
        if (problem.empty()) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(problem, "");
    // Outside the inset the machine's picture: the bezel around the screen is not the display.
    EXPECT_NE(surface->at(240, 200), surface->at(300, 200));
    endProgram();
}

}  // namespace

namespace {

// The requests of the item only.
std::vector<double> valuesOf(const std::vector<ItemRequest>& requests, const std::string& item)
{
    std::vector<double> out;
    for (const ItemRequest& r : requests) {
        if (r.item == item) out.push_back(r.value);
    }
    return out;
}

std::string describe(const std::vector<ItemRequest>& requests)
{
    std::string out;
    for (const ItemRequest& r : requests) out += " " + r.item + "=" + std::to_string(r.value);
    return out;
}

bool regionDiffers(const Surface& a, const Surface& b, int left, int top, int right, int bottom)
{
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (a.at(x, y) != b.at(x, y)) return true;
        }
    }
    return false;
}

TEST_F(QelSimulatorWindowTest, EachClickOnThePictureSendsWhatItsControlStandsFor)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(dumpWhen(framed)) << qel->output();
    collect(500ms);

    struct Row {
        int x, y;
        std::vector<ItemRequest> requests;
        std::vector<std::pair<int, bool>> keys;
    };
    // The shipped start values: handle connected 1, LCD rear sense 0, presser-foot type 2,
    // foot control connected 1; each sensor row toggles its item.
    const Row menuRows[] = {
        {850, 60, {{"FrontHandleConnected", 0}}, {}},
        {850, 80, {{"LCDRearSense", 1}}, {}},
        {850, 100, {{"AttachedPresserFootType", 3}}, {}},
        {850, 120, {{"FootControlSensorConnected", 0}}, {}},
    };
    const Row rows[] = {
        {292, 810, {{"SCKeySenseActive", 1}, {"SCKeySenseActive", 0}}, {{2, true}, {2, false}}},
        {300, 810, {{"SCKeySenseActive", 1}, {"SCKeySenseActive", 0}}, {{3, true}, {3, false}}},
        {700, 805, {{"SCKeySenseActive", 1}, {"SCKeySenseActive", 0}}, {{4, true}, {4, false}}},
        {650, 805, {{"SCKeySenseActive", 1}, {"SCKeySenseActive", 0}}, {{1, true}, {1, false}}},
        {488, 394, {}, {{800, true}, {800, false}}},
        {800, 180, {{"BobbinWinderSwitch", 1}}, {}},
        {100, 400, {{"FootControlSensor", 0.8}}, {}},
        {30, 470, {{"FootControlSensor", 0}}, {}},
        {30, 470, {{"FootControlSensor", 0.17}}, {}},
        {600, 600, {}, {}},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(click(row.x, row.y));
        const std::vector<std::string> seen = collect(1000ms);
        const std::vector<ItemRequest> got = requests(seen, "BobbinWinderFillLevel");
        ASSERT_EQ(got.size(), row.requests.size()) << row.x << ", " << row.y << describe(got);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].item, row.requests[i].item) << row.x << ", " << row.y;
            EXPECT_NEAR(got[i].value, row.requests[i].value, 1e-6) << row.x << ", " << row.y;
        }
        EXPECT_EQ(keys(seen), row.keys) << row.x << ", " << row.y;
    }

    const Surface closed = *dump();
    ASSERT_TRUE(click(930, 20));
    const Surface opening = *dump();
    std::this_thread::sleep_for(700ms);
    const Surface open = *dump();
    EXPECT_TRUE(regionDiffers(closed, open, 791, 48, 935, 149)) << "the list is shown";
    EXPECT_TRUE(regionDiffers(opening, open, 791, 48, 935, 149)) << "the list slides in";
    EXPECT_TRUE(requests(collect(300ms), "BobbinWinderFillLevel").empty());
    for (const Row& row : menuRows) {
        ASSERT_TRUE(click(row.x, row.y));
        const std::vector<ItemRequest> got = requests(collect(700ms), "BobbinWinderFillLevel");
        ASSERT_EQ(got.size(), row.requests.size()) << row.x << ", " << row.y << describe(got);
        EXPECT_EQ(got[0].item, row.requests[0].item);
        EXPECT_DOUBLE_EQ(got[0].value, row.requests[0].value) << row.requests[0].item;
    }
    // Closed at once: the rows are gone.
    ASSERT_TRUE(click(850, 30));
    collect(300ms);
    ASSERT_TRUE(click(850, 60));
    EXPECT_TRUE(requests(collect(500ms), "BobbinWinderFillLevel").empty());

    // The close mark right of the menu ends the program through its orderly end.
    ASSERT_TRUE(click(950, 20));
    EXPECT_EQ(qel->waitForExit(60s), 0) << qel->output();
    EXPECT_NE(qel->output().find("Terminate requested by the simulator"), std::string::npos);
}

}  // namespace

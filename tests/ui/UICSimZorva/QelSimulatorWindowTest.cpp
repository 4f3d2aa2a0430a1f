// The simulator window in the running program (QelSimulatorWindow.h): the 978 x 900 picture
// with the display set in, the controls a mouse click reaches (one row per click with what the
// machine hears), and the looks that follow the emulator's items.
#include "ui/UICSimZorva/QelSimulatorWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>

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
        std::vector<std::string> seen = collect(1000ms);
        if (requests(seen, "BobbinWinderFillLevel").size() < row.requests.size() || keys(seen).size() < row.keys.size()) {
            const std::vector<std::string> late = collect(3000ms);  // a loaded machine
            seen.insert(seen.end(), late.begin(), late.end());
        }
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
    std::this_thread::sleep_for(700ms);
    const std::optional<Surface> open = dumpWhen([&](const Surface& s) { return regionDiffers(closed, s, 791, 48, 935, 149); });
    EXPECT_TRUE(open) << "the list is shown";
    EXPECT_TRUE(requests(collect(300ms), "BobbinWinderFillLevel").empty());
    for (const Row& row : menuRows) {
        ASSERT_TRUE(click(row.x, row.y));
        std::vector<ItemRequest> got = requests(collect(700ms), "BobbinWinderFillLevel");
        if (got.empty()) got = requests(collect(3000ms), "BobbinWinderFillLevel");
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

namespace {

// The topmost row of the colour in the columns, -1 when it is not there.
int topmostRow(const Surface& s, COLORVAL colour, int left, int right, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (s.at(x, y) == colour) return y;
        }
    }
    return -1;
}

constexpr COLORVAL kFootSlot = 0x1E1E22;   // the presser foot's dark slot
constexpr COLORVAL kNeedle = 0xC4C6CC;     // the needle
constexpr COLORVAL kPedalShell = 0x3C3E46;  // the foot control's shell

TEST_F(QelSimulatorWindowTest, LooksFollowTheItemsAsTheEmulatorReportsThem)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(dumpWhen(framed)) << qel->output();

    // The foot control: a picture for 0, 0.17 and 0.8 exactly, only the value text otherwise.
    std::vector<Surface> pedal;
    const std::vector<std::pair<double, std::function<bool(const Surface&)>>> steps = {
        {0.0, [](const Surface& s) { return s.at(4, 440) == kPedalShell; }},
        {0.17, [&](const Surface& s) { return regionDiffers(pedal.back(), s, 0, 388, 206, 497); }},
        {0.8, [&](const Surface& s) { return regionDiffers(pedal.back(), s, 0, 388, 206, 497); }},
        {0.5, [](const Surface& s) { return s.at(4, 440) != kPedalShell; }},
    };
    for (const auto& [value, shown] : steps) {
        ASSERT_TRUE(setItem("FootControlSensor", value));
        const std::optional<Surface> s = dumpWhen(shown);
        ASSERT_TRUE(s) << "foot control at " << value;
        pedal.push_back(*s);
    }
    EXPECT_EQ(pedal[0].at(4, 440), kPedalShell);
    EXPECT_TRUE(regionDiffers(pedal[0], pedal[1], 0, 388, 206, 497)) << "half pressed";
    EXPECT_TRUE(regionDiffers(pedal[1], pedal[2], 0, 388, 206, 497)) << "fully pressed";
    EXPECT_NE(pedal[3].at(4, 440), kPedalShell) << "no picture at 0.5";
    EXPECT_TRUE(regionDiffers(pedal[3], pedal[0], 60, 430, 150, 456)) << "but the value text";
    ASSERT_TRUE(setItem("FootControlSensor", 0));

    // The presser foot rises with its height, 3.5 px a millimetre: from the fabric (2 mm) to
    // its lifted 10.5 mm.
    const Surface down = *dump();
    ASSERT_TRUE(setItem("PresserFootLifted", 1));
    const std::optional<Surface> lifted = dumpWhen([&](const Surface& s) {
        return topmostRow(s, kFootSlot, 464, 510, 710, 786) <= topmostRow(down, kFootSlot, 464, 510, 710, 786) - 29;
    });
    ASSERT_TRUE(lifted);
    const int rise = topmostRow(down, kFootSlot, 464, 510, 710, 786) - topmostRow(*lifted, kFootSlot, 464, 510, 710, 786);
    EXPECT_GE(rise, 29);
    EXPECT_LE(rise, 30);

    // The needle bar: at the top at the shaft angle 0 (item 1), 55 px lower half a turn on.
    const Surface top = *dump();
    ASSERT_TRUE(setItem("Handwheel", 0.5));
    const std::optional<Surface> bottom = dumpWhen([&](const Surface& s) {
        return topmostRow(s, kNeedle, 464, 510, 710, 786) != topmostRow(top, kNeedle, 464, 510, 710, 786);
    });
    ASSERT_TRUE(bottom);
    EXPECT_EQ(topmostRow(*bottom, kNeedle, 464, 510, 600, 786) - topmostRow(top, kNeedle, 464, 510, 600, 786), 55);
    endProgram();
}

TEST_F(QelSimulatorWindowTest, TheBobbinWinderFillsWhileItsSwitchIsOnAndAKeyIsHeldAsLongAsTheButton)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(dumpWhen(framed)) << qel->output();
    collect(0ms);
    ASSERT_TRUE(setItem("BobbinWinderFillLevel", 0.5));
    ASSERT_TRUE(click(800, 180));
    std::vector<double> fills;
    for (int second = 0; second < 8 && fills.size() < 4; ++second) {
        for (const ItemRequest& r : requests(collect(1000ms))) {
            if (r.item == "BobbinWinderFillLevel") fills.push_back(r.value);
        }
    }
    ASSERT_GE(fills.size(), 3u);
    EXPECT_NEAR(fills[0], 0.5, 1e-9) << "the tool's own request";
    EXPECT_NEAR(fills[1], 0.7, 1e-6);
    EXPECT_NEAR(fills[2], 0.9, 1e-6);
    if (fills.size() > 3) {
        EXPECT_NEAR(fills[3], 1.0, 1e-6);
    }
    ASSERT_TRUE(click(800, 180));

    // Key 1 held for half a second.
    collect(0ms);
    ASSERT_TRUE(pointer(1, 650, 805));
    const std::vector<std::pair<int, bool>> held = keys(collect(500ms));
    ASSERT_TRUE(pointer(0, 650, 805));
    EXPECT_EQ(held, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(keys(collect(500ms)), (std::vector<std::pair<int, bool>>{{1, false}}));
    endProgram();
}

TEST_F(QelSimulatorWindowTest, SewingLeavesStitchesOnTheFabricView)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(dumpWhen(framed)) << qel->output();
    const Surface before = *dump();
    // Five turns of the hand wheel, an eighth of a turn at a time.
    for (int step = 1; step <= 40; ++step) {
        ASSERT_TRUE(setItem("Handwheel", (step % 8) / 8.0));
        std::this_thread::sleep_for(50ms);
    }
    const std::optional<Surface> sewn = dumpWhen([&](const Surface& s) {
        int points = 0;
        for (int x = 484; x <= 588; ++x) points += s.at(x, 866) == 0x000000;
        return points >= 3;
    });
    EXPECT_TRUE(sewn) << qel->output();
    EXPECT_TRUE(!sewn || regionDiffers(before, *sewn, 370, 802, 588, 898));
    endProgram();
}

}  // namespace

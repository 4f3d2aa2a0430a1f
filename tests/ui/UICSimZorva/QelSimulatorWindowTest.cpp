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

// The range of an item as the shipped namespace gives it on its output side.
std::pair<double, double> shippedRange(const std::string& item)
{
    const std::string text = testing_support::readFile(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "ExpressionNamespace1.xml");
    const std::regex entry("<Key>" + item + "</Key><Value v=\"\\w+OutputItem\">");
    std::smatch found;
    if (!std::regex_search(text, found, entry)) return {NAN, NAN};
    const std::string rest = found.suffix();
    const auto number = [&](const std::string& name) {
        std::smatch m;
        const std::regex value("<Key>" + name + "</Key><Value v=\"Attribute\"><Type>Float</Type><Value>([-0-9.]+)</Value>");
        return std::regex_search(rest, m, value) ? std::stod(m[1]) : NAN;
    };
    return {number("RangeMin"), number("RangeMax")};
}

// A number of the speed sensor's pedal ranges, as shipped.
double pedalRange(const std::string& name)
{
    const std::string text =
        testing_support::readFile(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "MSS_FootControlSensorObserver1.xml");
    std::smatch m;
    return std::regex_search(text, m, std::regex("<" + name + ">(\\d+)")) ? std::stod(m[1]) : NAN;
}

// Every control of the picture, as a person works it with the mouse: the pointer's steps, and
// the change requests and key states that reach the machine. Each value sent lies in its item's
// range; the pedal's press sews and its release rests, as the speed sensor reads the pedal.
TEST_F(QelSimulatorWindowTest, EachControlOfThePictureDrivesItsItemInTheItemsRange)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(dumpWhen(framed)) << qel->output();
    collect(500ms);

    enum Action { up = 0, down = 1, move = 2 };
    struct Pointer {
        Action action;
        int x, y;
    };
    struct Row {
        const char* control;
        std::vector<Pointer> pointer;
        std::vector<ItemRequest> requests;
        std::vector<std::pair<int, bool>> keys;
    };
    const auto press = [](int x, int y) { return std::vector<Pointer>{{down, x, y}, {up, x, y}}; };
    const std::vector<ItemRequest> sensed = {{"SCKeySenseActive", 1}, {"SCKeySenseActive", 0}};
    // The shipped start values: handle connected 0, LCD rear sense 0, presser-foot type 2,
    // foot control connected 1; each sensor row toggles its item.
    const Row rows[] = {
        {"handle key 2", press(292, 810), sensed, {{2, true}, {2, false}}},
        {"handle key 3", press(300, 810), sensed, {{3, true}, {3, false}}},
        {"key 4", press(700, 805), sensed, {{4, true}, {4, false}}},
        {"key 1", press(650, 805), sensed, {{1, true}, {1, false}}},
        {"round key", press(488, 394), {}, {{800, true}, {800, false}}},
        {"presser foot lifted", press(487, 760), {{"PresserFootLifted", 1}}, {}},
        {"presser foot let down", press(487, 760), {{"PresserFootLifted", 0}}, {}},
        {"bobbin winder on", press(800, 180), {{"BobbinWinderSwitch", 1}}, {}},
        {"bobbin winder off", press(800, 180), {{"BobbinWinderSwitch", 0}}, {}},
        {"pedal at its top", press(100, 388), {{"FootControlSensor", 105}, {"FootControlSensor", 0}}, {}},
        {"pedal half-way, down to its front",
         {{down, 30, 442}, {move, 30, 497}, {up, 30, 497}},
         {{"FootControlSensor", 140}, {"FootControlSensor", 175}, {"FootControlSensor", 0}},
         {}},
        {"fabric view, dragged 30 pixels right",
         {{down, 480, 850}, {move, 510, 850}, {up, 510, 850}},
         {{"FabricPositionX", 30 / 6000.0}, {"FabricPositionY", 0}},
         {}},
        {"beside the machine", press(600, 600), {}, {}},
    };
    const Row menuRows[] = {
        {"Handle Connected", press(850, 60), {{"FrontHandleConnected", 1}}, {}},
        {"LCD Rear Sense", press(850, 80), {{"LCDRearSense", 1}}, {}},
        {"KMT Sensor", press(850, 100), {{"AttachedPresserFootType", 3}}, {}},
        {"Foot Control", press(850, 120), {{"FootControlSensorConnected", 0}}, {}},
    };
    const auto work = [&](const Row& row) {
        SCOPED_TRACE(row.control);
        for (const Pointer& p : row.pointer) ASSERT_TRUE(pointer(p.action, p.x, p.y));
        std::vector<std::string> seen = collect(1000ms);
        if (requests(seen, "BobbinWinderFillLevel").size() < row.requests.size() || keys(seen).size() < row.keys.size()) {
            const std::vector<std::string> late = collect(3000ms);  // a loaded machine
            seen.insert(seen.end(), late.begin(), late.end());
        }
        const std::vector<ItemRequest> got = requests(seen, "BobbinWinderFillLevel");
        ASSERT_EQ(got.size(), row.requests.size()) << describe(got);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].item, row.requests[i].item);
            EXPECT_NEAR(got[i].value, row.requests[i].value, 1e-6) << got[i].item;
            const auto [low, high] = shippedRange(got[i].item);
            EXPECT_GE(got[i].value, low) << got[i].item << " within its range";
            EXPECT_LE(got[i].value, high) << got[i].item << " within its range";
        }
        EXPECT_EQ(keys(seen), row.keys);
    };
    for (const Row& row : rows) ASSERT_NO_FATAL_FAILURE(work(row));

    // The pedal as the speed sensor reads it: the top sews at its slowest, the front at full
    // speed, half-way at the documented 140, and the release counts as at rest.
    const Row& top = rows[9];
    const Row& halfWay = rows[10];
    EXPECT_EQ(top.requests[0].value, pedalRange("Range4ForwardMin"));
    EXPECT_EQ(halfWay.requests[0].value, 140);
    EXPECT_EQ(halfWay.requests[1].value, pedalRange("Range5ForwardPercentage"));
    EXPECT_LT(halfWay.requests[2].value, pedalRange("Range0Inactive"));

    const Surface closed = *dump();
    ASSERT_TRUE(click(930, 20));
    std::this_thread::sleep_for(700ms);
    const std::optional<Surface> open = dumpWhen([&](const Surface& s) { return regionDiffers(closed, s, 791, 48, 935, 149); });
    EXPECT_TRUE(open) << "the list is shown";
    EXPECT_TRUE(requests(collect(300ms), "BobbinWinderFillLevel").empty());
    for (const Row& row : menuRows) ASSERT_NO_FATAL_FAILURE(work(row));
    // Closed at once: the rows are gone.
    ASSERT_TRUE(click(850, 30));
    collect(300ms);
    ASSERT_TRUE(click(850, 60));
    EXPECT_TRUE(requests(collect(500ms), "BobbinWinderFillLevel").empty());

    // The close mark right of the menu is the person's: this click of a tool ends nothing, and
    // the console says why.
    ASSERT_TRUE(click(950, 20));
    EXPECT_TRUE(qel->waitForOutput("A tool touched the simulator's close mark: qel goes on", 20s)) << qel->output();
    EXPECT_FALSE(qel->waitForExit(2s).has_value()) << qel->output();
    EXPECT_TRUE(dump().has_value());
    EXPECT_EQ(qel->output().find("Terminate requested by the simulator"), std::string::npos);
    endProgram();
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
constexpr COLORVAL kPedalLit = 0x5AC86E;    // a lit part of it

TEST_F(QelSimulatorWindowTest, LooksFollowTheItemsAsTheEmulatorReportsThem)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(dumpWhen(framed)) << qel->output();

    // The foot and the needle bar first, while the shaft stands at its top as it has since the
    // start: the pedal held past the start delay (as a slow host holds it) sews, and the stop
    // that follows its release may leave the shaft anywhere in the wide stopping window, the
    // needle off its top and the foot's slot under it.

    // The presser foot rises with its height, 3.5 px a millimetre: from the fabric (2 mm) to
    // its lifted 10.5 mm.
    // (A slow host may hand over a picture in the middle of a redraw, without the foot or with
    // part of it: the lowered foot is taken once two pictures in a row show it at one height.)
    int lastRow = -1;
    const std::optional<Surface> shownDown = dumpWhen([&lastRow](const Surface& s) {
        const int row = topmostRow(s, kFootSlot, 464, 510, 710, 786);
        const bool settled = row >= 0 && row == lastRow;
        lastRow = row;
        return settled;
    });
    ASSERT_TRUE(shownDown);
    const Surface down = *shownDown;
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

    // The foot control shows how far the pedal is down, by thirds of its range (0 to 255):
    // released at rest, its front edge lit while pressed slowly, its pedal lit near full speed.
    struct Look {
        double value;
        bool front;
        bool pedal;
    };
    for (const Look& look : {Look{0, false, false}, Look{120, true, false}, Look{200, false, true}, Look{60, false, false}}) {
        SCOPED_TRACE(look.value);
        ASSERT_TRUE(setItem("FootControlSensor", look.value));
        const auto shown = [&](const Surface& s) {
            return s.at(4, 440) == kPedalShell && (s.at(40, 470) == kPedalLit) == look.front && (s.at(85, 425) == kPedalLit) == look.pedal;
        };
        EXPECT_TRUE(dumpWhen(shown));
    }
    ASSERT_TRUE(setItem("FootControlSensor", 0));

    endProgram();
}

TEST_F(QelSimulatorWindowTest, TheBobbinWinderFillsWhileItsSwitchIsOnStopsWhenFullAndAKeyIsHeldAsLongAsTheButton)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(dumpWhen(framed)) << qel->output();
    collect(0ms);
    ASSERT_TRUE(setItem("BobbinWinderFillLevel", 0.5));
    ASSERT_TRUE(click(800, 180));
    EXPECT_TRUE(dumpWhen([](const Surface& s) { return s.at(780, 140) == 0x00FF00u; })) << "switched on";
    // Until the winder throws its switch off: the green switch with the thread spool meanwhile.
    std::vector<double> fills;
    bool off = false;
    for (int second = 0; second < 12 && !off; ++second) {
        for (const ItemRequest& r : requests(collect(1000ms))) {
            if (r.item == "BobbinWinderFillLevel") fills.push_back(r.value);
            if (r.item == "BobbinWinderSwitch") off = r.value == 0.0;
        }
    }
    EXPECT_TRUE(off) << "a full bobbin throws the switch off";
    ASSERT_GE(fills.size(), 5u);
    const double expected[] = {0.5, 0.7, 0.9, 1.0, 1.0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(fills[i], expected[i], 1e-6) << i;
    EXPECT_TRUE(dumpWhen([](const Surface& s) { return s.at(780, 140) != 0x00FF00u; })) << "switched off";
    collect(300ms);
    const std::vector<ItemRequest> after = requests(collect(1500ms));
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](const ItemRequest& r) { return r.item == "BobbinWinderFillLevel"; }))
        << "the winder has stopped" << describe(after);

    // Key 1 held for half a second.
    collect(0ms);
    ASSERT_TRUE(pointer(1, 650, 805));
    const std::vector<std::pair<int, bool>> held = keys(collect(500ms));
    ASSERT_TRUE(pointer(0, 650, 805));
    EXPECT_EQ(held, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(keys(collect(500ms)), (std::vector<std::pair<int, bool>>{{1, false}}));
    endProgram();
}

// The picture's presser foot is the lever: a click lifts it, and the display's presser-foot tile
// (the second of the left bar, set into the surface at (247, 91)) follows; a second click lets it
// down and the tile is as it was.
TEST_F(QelSimulatorWindowTest, AClickOnThePicturesPresserFootLiftsItAndTheDisplaysTileFollows)
{
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_TRUE(qel->waitForOutput("mode StitchRegulator::StitchRegulatorKMTSewing", 60s)) << qel->output();
    const auto tile = [](const Surface& a, const Surface& b) { return regionDiffers(a, b, 247, 145, 304, 199); };
    // The tile as the settled sewing page shows it: two dumps in a row agree there.
    std::optional<Surface> down = dumpWhen(framed);
    for (int look = 0; down && look < 50; ++look) {
        std::this_thread::sleep_for(200ms);
        const std::optional<Surface> again = dump();
        if (again && !tile(*down, *again)) break;
        down = again;
    }
    ASSERT_TRUE(down) << qel->output();
    ASSERT_TRUE(click(487, 760));
    const std::optional<Surface> up = dumpWhen([&](const Surface& s) { return tile(*down, s); });
    EXPECT_TRUE(up) << "the tile shows the lifted foot\n" << qel->output();
    ASSERT_TRUE(click(487, 760));
    EXPECT_TRUE(dumpWhen([&](const Surface& s) { return !tile(*down, s); })) << "the tile shows the foot down again";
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

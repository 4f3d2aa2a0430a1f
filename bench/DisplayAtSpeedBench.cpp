// The display of the running program as a user and a PC tool meet it: the built qel on a copy of
// the shipped data, on the stitch-regulation sewing page once the boot has settled.
// - touch to pixels: 200 presses of the page's mode tabs (tab 1, then tab 0, each changes the
//   tabs' look) injected through the display snapshot service, each timed from the request to
//   the first snapshot whose tab pixels changed; median and 99th percentile in ms beside the
//   display's own tick (50 ms);
// - the same for clicks of the X test extension in the real window under a virtual X server,
//   timed to the first read-back of the window's pixels that changed;
// - snapshots: as many as one tool takes in 5 s, per second;
// - the simulator window's first paint and full redraws (an expose from the X server, 20
//   times), and the full paints of the sewing page as it comes up (the whole display, after the
//   switch to stitch-regulated sewing), as the host screen reports them ("Shown ..., drawn in
//   N us"), each beside a plain copy of the same pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "messaging/ShippedQel.h"
#include "support/TemporaryFolder.h"
#include "ui/UICUtil/DisplaySnapshot.h"
#include "ui/VirtualXServer.h"

#if QEL_HAVE_X11TEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kTickMs = 50.0;
constexpr int kPresses = 200;
// The mode tabs of the sewing page (display coordinates) and the area they take.
constexpr int kTabX = 452;
constexpr int kTab0Y = 36;
constexpr int kTab1Y = 102;
constexpr int kAreaLeft = 424;
constexpr int kAreaTop = 3;
constexpr int kAreaWidth = 56;
constexpr int kAreaHeight = 133;
// The simulator's surface and where the display lies in it.
constexpr int kWindowWidth = 978;
constexpr int kWindowHeight = 900;
constexpr int kDisplayLeft = 247;
constexpr int kDisplayTop = 91;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(benchmark::State& state, std::vector<double> values, const char* unit)
{
    if (values.empty()) {
        state.SkipWithError("nothing was measured");
        return;
    }
    std::sort(values.begin(), values.end());
    state.counters["count"] = double(values.size());
    state.counters[std::string("median_") + unit] = values[values.size() / 2];
    state.counters[std::string("p99_") + unit] = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    state.counters[std::string("max_") + unit] = values.back();
}

constexpr const char* kSewingMode = "Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'";

// The draw costs in ms of the "Shown" lines of an area of the size at the position.
std::vector<double> paintsOf(const std::string& output, int left, int top, int width, int height)
{
    const std::regex line("Shown " + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + " x " +
                          std::to_string(height) + ", drawn in (\\d+) us");
    std::vector<double> found;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
        found.push_back(std::stod((*it)[1]) / 1000.0);
    }
    return found;
}

// The tab area of a snapshot's pixels.
std::string tabArea(const std::string& pixels)
{
    std::string area;
    for (int y = kAreaTop; y < kAreaTop + kAreaHeight; ++y) {
        area.append(pixels, (std::size_t(y) * 480 + kAreaLeft) * 4, std::size_t(kAreaWidth) * 4);
    }
    return area;
}

// qel on the shipped data, headless or in a window on the X display, with a tool connected
// and the sewing page settled.
class RunningQel : public spd_testing::ShippedQel {
public:
    explicit RunningQel(const std::string& display = "")
    {
        std::filesystem::copy(QEL_SHIPPED_DATA_DIR, folder.root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        const std::uint16_t port = testing_support::freePort();
        host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port);
        std::vector<std::string> arguments{"--data", folder.root.string(), "--registry", registryFile.string(), "--trace",
                                           "UUIWin32=4,MAC=4"};
        std::map<std::string, std::string> environment;
        if (display.empty()) {
            arguments.push_back("--headless");
        } else {
            environment = {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
        }
        qel = std::make_unique<testing_support::QelProcess>(arguments, environment);
        m_ready = client.connectWithin(port, 60s) && client.awaitAnnounced({85}, true, 60s) && qel->waitForOutput(kSewingMode, 60s) &&
                  settled();
    }
    ~RunningQel()
    {
        if (!qel) return;
        qel->signal(SIGTERM);
        qel->waitForExit(20s);
    }
    bool ready() const { return m_ready; }
    // The full paints of the display since the switch to the sewing page.
    std::vector<double> sewingPagePaints() const
    {
        const std::string out = qel->output();
        const std::size_t from = out.find(kSewingMode);
        return from == std::string::npos ? std::vector<double>{} : paintsOf(out.substr(from), kDisplayLeft, kDisplayTop, 480, 272);
    }

    std::optional<std::string> snapshot() { return display_snapshot::snapshot(client); }
    // The display once two snapshots the interval apart are the same, within 20 s.
    std::optional<std::string> settledSnapshot(std::chrono::milliseconds interval = 200ms)
    {
        std::optional<std::string> last;
        for (auto end = Clock::now() + 20s; Clock::now() < end;) {
            std::optional<std::string> pixels = snapshot();
            if (pixels && last && *pixels == *last && pixels->size() >= 480 * 272 * 4) return pixels;
            last = std::move(pixels);
            std::this_thread::sleep_for(interval);
        }
        return std::nullopt;
    }

private:
    bool settled() { return settledSnapshot().has_value(); }

    bool m_ready = false;
};

void BM_TouchToPixelsThroughTheSnapshotService(benchmark::State& state)
{
    RunningQel program;
    if (!program.ready()) {
        state.SkipWithError("qel did not settle on the sewing page");
        return;
    }
    std::vector<double> delays;
    for (auto _ : state) {
        std::optional<std::string> before = program.settledSnapshot(100ms);
        for (int press = 0; press < kPresses && before; ++press) {
            const std::string was = tabArea(*before);
            const auto start = Clock::now();
            if (!display_snapshot::touch(program.client, kTabX, press % 2 == 0 ? kTab1Y : kTab0Y)) break;
            const auto deadline = start + 5s;
            std::optional<std::string> now;
            while (Clock::now() < deadline && (now = program.snapshot()) && tabArea(*now) == was) {
            }
            if (!now || tabArea(*now) == was) break;
            delays.push_back(milliseconds(Clock::now() - start));
            // The next press once the page has settled (the machine confirms the mode).
            before = program.settledSnapshot(100ms);
        }
    }
    if (delays.size() < std::size_t(kPresses)) state.SkipWithError("a press did not change the tabs within 5 s");
    state.counters["tick_ms"] = kTickMs;
    const std::vector<double> paints = program.sewingPagePaints();
    if (!paints.empty()) state.counters["sewing_page_paint_ms"] = *std::max_element(paints.begin(), paints.end());
    report(state, std::move(delays), "ms");
}
BENCHMARK(BM_TouchToPixelsThroughTheSnapshotService)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SnapshotsOfOneTool(benchmark::State& state)
{
    RunningQel program;
    if (!program.ready()) {
        state.SkipWithError("qel did not settle on the sewing page");
        return;
    }
    std::int64_t taken = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        while (Clock::now() - start < 5s && program.snapshot()) ++taken;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["per_second"] = double(taken) / seconds;
}
BENCHMARK(BM_SnapshotsOfOneTool)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

#if QEL_HAVE_X11TEST
// The program in its window on a virtual X server, and a client of that server.
class WindowedQel {
public:
    WindowedQel()
    {
        x = m_display.x();
        if (!x) return;
        program = std::make_unique<RunningQel>(m_display.name());
        if (!program->ready()) return;
        for (int attempt = 0; attempt < 200 && window == 0; ++attempt) {
            window = ui_testing::shownWindowOf(x, program->qel->pid(), [](Window, const XWindowAttributes& a) {
                return a.width == kWindowWidth && a.height == kWindowHeight;
            });
            if (window == 0) std::this_thread::sleep_for(50ms);
        }
        Window child = 0;
        if (window != 0) XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    }
    ~WindowedQel() { program.reset(); }
    bool ready() const { return window != 0; }

    // The tab area as the window shows it.
    std::string shownTabs()
    {
        XImage* image = XGetImage(x, window, kDisplayLeft + kAreaLeft, kDisplayTop + kAreaTop, kAreaWidth, kAreaHeight, AllPlanes, ZPixmap);
        if (!image) return {};
        std::string pixels(image->data, std::size_t(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return pixels;
    }
    void click(int displayX, int displayY)
    {
        XTestFakeMotionEvent(x, -1, left + kDisplayLeft + displayX, top + kDisplayTop + displayY, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XFlush(x);
    }
    // The full redraws of the window after the output's offset.
    std::vector<double> fullRedraws(std::size_t from) const
    {
        return paintsOf(program->qel->output().substr(from), 0, 0, kWindowWidth, kWindowHeight);
    }

    Display* x = nullptr;
    Window window = 0;
    int left = 0;
    int top = 0;
    std::unique_ptr<RunningQel> program;

private:
    ui_testing::VirtualDisplay m_display;
};

void BM_ClickToPixelsInTheWindow(benchmark::State& state)
{
    WindowedQel windowed;
    if (!windowed.ready()) {
        state.SkipWithError("no window of qel on a virtual X server");
        return;
    }
    std::vector<double> delays;
    for (auto _ : state) {
        std::string before = windowed.shownTabs();
        for (int press = 0; press < kPresses && !before.empty(); ++press) {
            const auto start = Clock::now();
            windowed.click(kTabX, press % 2 == 0 ? kTab1Y : kTab0Y);
            std::string now;
            while (Clock::now() - start < 5s && (now = windowed.shownTabs()) == before) {
            }
            if (now == before) break;
            delays.push_back(milliseconds(Clock::now() - start));
            if (!windowed.program->settledSnapshot(100ms)) break;
            before = windowed.shownTabs();
        }
    }
    if (delays.size() < std::size_t(kPresses)) state.SkipWithError("a click did not change the tabs within 5 s");
    state.counters["tick_ms"] = kTickMs;
    report(state, std::move(delays), "ms");
}
BENCHMARK(BM_ClickToPixelsInTheWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first paint and 20 full redraws of the simulator window (sewing page inset).
void BM_SimulatorWindowFullRedraw(benchmark::State& state)
{
    WindowedQel windowed;
    if (!windowed.ready()) {
        state.SkipWithError("no window of qel on a virtual X server");
        return;
    }
    const std::vector<double> first = windowed.fullRedraws(0);
    std::vector<double> redraws;
    for (auto _ : state) {
        const std::size_t from = windowed.program->qel->output().size();
        for (int expose = 0; expose < 20; ++expose) {
            XClearArea(windowed.x, windowed.window, 0, 0, 0, 0, True);
            XFlush(windowed.x);
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(500ms);
        redraws = windowed.fullRedraws(from);
    }
    if (!first.empty()) state.counters["first_paint_ms"] = first.front();
    report(state, std::move(redraws), "ms");
}
BENCHMARK(BM_SimulatorWindowFullRedraw)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// A plain copy of width x height pixels: the simulator window's and the display's.
void BM_PlainCopy(benchmark::State& state)
{
    std::vector<std::uint32_t> from(std::size_t(state.range(0)) * std::size_t(state.range(1)), 1);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy)->Args({kWindowWidth, kWindowHeight})->Args({480, 272});

}  // namespace

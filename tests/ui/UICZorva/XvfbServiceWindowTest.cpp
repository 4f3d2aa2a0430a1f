// The service window in the real window: qel runs on the shipped data under a virtual X server;
// a PC tool sets the debug word and asks for the service mode, and mouse clicks on the display
// in the window page to the second adjustments card and open "6r Difference Weight
// Measurement", whose shipped script gives its verdict: the window shows the same result card
// as the display snapshot of the headless program.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/GoldenImage.h"
#include "support/QelProcess.h"
#include "support/SensorFootTesting.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadTesting.h"
#include "ui/UICUtil/DisplaySnapshot.h"
#include "ui/UICZorva/QelDisplayTesting.h"
#include "ui/VirtualXServer.h"

#if QEL_HAVE_X11TEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace {

using namespace std::chrono_literals;

#if QEL_HAVE_X11TEST
// The simulator's surface, with the machine's display set in at (247, 91).
constexpr int kServiceXWindowWidth = 978;
constexpr int kServiceXWindowHeight = 900;
constexpr int kServiceXDisplayLeft = 247;
constexpr int kServiceXDisplayTop = 91;

// Waits until the display has changed from the snapshot and then settled (two snapshots 200 ms
// apart are equal); the settled snapshot, or none after ten seconds.
std::optional<std::string> serviceXSettledAfter(spd_testing::SpdClient& client, const std::optional<std::string>& before)
{
    std::optional<std::string> last;
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (pixels && last && *pixels == *last && pixels != before) return pixels;
        last = std::move(pixels);
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}
#endif

}  // namespace

TEST(XvfbServiceWindowTest, MouseClicksInTheWindowOpenTheDifferenceWeightMeasurementAndItsVerdict)
{
#if !QEL_HAVE_X11TEST
    GTEST_SKIP() << "built without the X11 client libraries (libx11-dev, libxtst-dev; scripts/setup installs them)";
#else
    const ui_testing::VirtualDisplay server;
    if (!server.x()) GTEST_SKIP() << server.unavailable();
    Display* x = server.x();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &eventBase, &errorBase, &major, &minor)) << "the X test extension";

    testing_support::TemporaryFolder home("qel-xvfb-service");
    testing_support::TemporaryDataRoot folder;
    std::filesystem::copy(QEL_SHIPPED_DATA_DIR, folder.root,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path registryFile = home.path() / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--data", folder.root.string(), "--registry", registryFile.string(), "--trace", "UICW6=4,MAC=4"},
                                    {{"HOME", home.path().string()},
                                     {"DISPLAY", server.name()},
                                     {"SDL_VIDEODRIVER", "x11"}});
    spd_testing::SpdClient client;
    ASSERT_TRUE(client.connectWithin(port, 60s)) << qel.output() << qel.errors();
    ASSERT_TRUE(qel.waitForOutput("qel is up", 60s)) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel.output();
    Window window = 0;
    ASSERT_TRUE(testing_support::eventually([&] {
        window = ui_testing::shownWindowOf(x, qel.pid(), [](Window, const XWindowAttributes& attributes) {
            return attributes.width == kServiceXWindowWidth && attributes.height == kServiceXWindowHeight;
        });
        return window != 0;
    })) << "a shown window of qel of 978 x 900";

    // The debug word, the service mode and the subscriptions, over the link.
    using namespace command_testing;
    const std::string debug = script({element("CCmdPARChangeParameter", attribute("ParamName", text("QEL_WELCOME_TEXT")) +
                                                                            "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
                                                                            "<VARIANT_VALUE>\"DEBUG\"</VARIANT_VALUE></ParamValue>")});
    ASSERT_TRUE(client.sendMessage(2, spd_testing::scriptRequest(debug)));
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgMACSystemModeChanged"));
    ASSERT_TRUE(qel_display::askForModeUntil(client, 2, 0, [&] { return qel_display::reported(client, 2, 1, 5s); }, 20))
        << qel.output();
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, 175, 0)));
    std::optional<std::string> shown = serviceXSettledAfter(client, std::nullopt);
    ASSERT_TRUE(shown.has_value()) << qel.output();

    // Clicks on the display in the window: "6", the next-page arrow, "r".
    int left = 0, top = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child));
    const auto click = [&](int displayX, int displayY) {
        XTestFakeMotionEvent(x, -1, left + kServiceXDisplayLeft + displayX, top + kServiceXDisplayTop + displayY, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    };
    for (const auto& [cx, cy] : {std::pair{390, 129}, std::pair{282, 244}}) {
        click(cx, cy);
        shown = serviceXSettledAfter(client, shown);
        ASSERT_TRUE(shown.has_value()) << cx << ", " << cy << qel.output();
    }
    click(150, 70);
    EXPECT_TRUE(qel_display::reported(client, 2, 111, 20s)) << qel.output();
    bool verdict = false;
    for (int i = 0; i < 10 && !verdict; ++i) {
        const std::optional<std::string> value = spd_testing::announcedValue(client, 175);
        if (!value) break;
        verdict = std::atof(value->c_str()) == 1.0;
    }
    EXPECT_TRUE(verdict) << qel.output();

    // The result card in the window, as the headless snapshot shows it.
    const int regionX = 190, regionY = 52, regionW = 270, regionH = 170;
    EXPECT_TRUE(testing_support::eventually([&] {
        XImage* image = XGetImage(x, DefaultRootWindow(x), left + kServiceXDisplayLeft + regionX, top + kServiceXDisplayTop + regionY,
                                  regionW, regionH, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        std::vector<COLORVAL> pixels(std::size_t(regionW) * regionH);
        for (int py = 0; py < regionH; ++py) {
            for (int px = 0; px < regionW; ++px) pixels[std::size_t(py) * regionW + px] = COLORVAL(XGetPixel(image, px, py)) & PegRGBMask;
        }
        XDestroyImage(image);
        return bool(testing_support::matchesGolden(pixels.data(), regionW, regionH, regionW,
                                                   testing_support::goldenFile("ui/UICZorva", "service-running-difference-ok")));
    })) << qel.output();

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(30s), 0) << qel.output() << qel.errors();
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel.output()), "");
#endif
}

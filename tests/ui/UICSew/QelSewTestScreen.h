// The running program with the sewing UI's test screen switched on in the registry (and the
// stand-in of the sewing-pattern control, if asked), seen by a PC tool through display snapshots.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "ui/UICSew/CUIWinSewTest.h"
#include "ui/UICUtil/DisplaySnapshot.h"

namespace sew_testing {

// The test screen's page colour.
constexpr std::uint32_t kTestScreenColour = 0x14283C;

class QelSewTestScreen : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Starts the program with the test screen (and the trace levels) and waits until the screen
    // is built.
    void startTestScreen(bool standIn, const std::string& traces = "UICSew=4")
    {
        using namespace std::chrono_literals;
        ASSERT_NO_FATAL_FAILURE(start({"--trace", traces}, [this, standIn](const std::filesystem::path&) {
            host::Registry registry(registryFile);
            ASSERT_TRUE(registry.writeValue32(UICSew::CUIWinSewTest::kRegistryKey, UICSew::CUIWinSewTest::kRegistryValue, 1));
            if (standIn) {
                ASSERT_TRUE(registry.writeValue32(UICSew::CUIWinSewTest::kRegistryKey, UICSew::CUIWinSewTest::kStandInValue, 1));
            }
        }));
        ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("CUIWinSewTest: screen built", 60s)) << qel->output();
    }
    // The display's top 480 x 272 pixels.
    std::optional<std::string> top()
    {
        std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (!pixels || pixels->size() < 480 * 272 * 4) return std::nullopt;
        pixels->resize(480 * 272 * 4);
        return pixels;
    }
    // The first snapshot that shows the test screen's page, within 10 s.
    std::optional<std::string> firstPage()
    {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::optional<std::string> pixels = top();
            if (pixels && display_snapshot::pixel(*pixels, 3, 3) == kTestScreenColour) return pixels;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }
    // The area of the screen in a snapshot against its golden.
    ::testing::AssertionResult matchesArea(const std::string& pixels, const PegRect& area, const std::string& golden)
    {
        std::vector<COLORVAL> image(480 * 272);
        std::memcpy(image.data(), pixels.data(), image.size() * 4);
        return testing_support::matchesGolden(image.data() + area.wTop * 480 + area.wLeft, area.Width(), area.Height(), 480,
                                              testing_support::goldenFile("ui/UICSew", golden));
    }
};

}  // namespace sew_testing

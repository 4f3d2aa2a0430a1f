// The running program's stitch-regulation screen as a PC tool sees it: qel --headless on the
// shipped data, its display compared with golden pictures once it has settled, the output's
// lines counted, and the message gateway's messages read until one holds every part asked for.
#pragma once

#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace qel_kmt_testing {

using namespace std::chrono_literals;

constexpr std::uint8_t kGateway = 3;

class QelKmtTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    ::testing::AssertionResult matches(const std::string& golden, const std::string& pixels)
    {
        return qel_display::matches(golden, pixels);
    }
    ::testing::AssertionResult settlesOn(const std::string& golden) { return qel_display::settlesOn(client, golden); }
    std::size_t count(const std::string& text)
    {
        const std::string output = qel->output();
        std::size_t n = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    }
    // Whether the program announces the text once more than the count within 20 s.
    bool announcedAgain(const std::string& text, std::size_t before)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (count(text) > before) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Subscribes the gateway to a message class.
    bool subscribe(const std::string& name)
    {
        return client.sendMessage(kGateway, "SUBSCRIBE " + name) && client.readMessageOf(kGateway, 10s) == std::optional<std::string>("OK");
    }
    // The first gateway message within the time that holds every part ("" when none).
    std::string gatewaySent(const std::vector<std::string>& parts, std::chrono::seconds within = 20s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> message = client.readMessageOf(kGateway, 1s);
            if (!message) continue;
            bool all = true;
            for (const std::string& part : parts) all = all && message->find(part) != std::string::npos;
            if (all) return *message;
        }
        return "";
    }
    // The program booted to the stitch regulator's sewing page.
    void bootToSewingPage(const std::string& traces)
    {
        ASSERT_NO_FATAL_FAILURE(start({"--trace", traces}));
        ASSERT_TRUE(client.awaitAnnounced({kGateway}, false, 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
        ASSERT_TRUE(settlesOn("stitch-regulation-page")) << qel->output();
    }
    void shutDown()
    {
        EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
    }
};

}  // namespace qel_kmt_testing

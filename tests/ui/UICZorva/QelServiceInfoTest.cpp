// The running program: a PC tool stores "PC_CARD\dealerdata.txt" over the PC data exchange,
// enters the service mode, touches its way to the dealer page and its file button, and reads
// the four dealer lines' change requests through the message gateway; the page then shows them.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "machine/ADX/AdxContent.h"
#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kInfoExchangeId = 4;
const std::string kInfoDealerLines[] = {"Stitch and Co", "Harbour Road 7", "0123 45 67", "0176 99 88"};

class QelServiceInfoTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    static std::string frame(const std::string& content) { return ADX::frameHeader(content.size()) + content; }
    static std::string contentName(const std::string& message)
    {
        if (message.size() < 12) return "";
        return message.substr(12, ADX::uint32At(message.data() + 8));
    }
    // The next data-exchange reply within the limit; the machine's notifications on the way are
    // acknowledged, gateway messages kept.
    std::optional<std::string> exchange(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            auto message = client.readMessage(100ms);
            if (!message) continue;
            if (message->first == 3) gateway += message->second;
            if (message->first != kInfoExchangeId) continue;
            if (contentName(message->second) == "MachineState") {
                EXPECT_TRUE(client.sendMessage(kInfoExchangeId, frame(ADX::makeContent("Status", ADX::CBody().boolean("Result", true)))));
                continue;
            }
            return std::move(message->second);
        }
        return std::nullopt;
    }
    // Whether the gateway brings all four dealer lines within the time.
    bool gatewayShowsTheLines(std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            bool all = true;
            for (const std::string& line : kInfoDealerLines) all = all && gateway.find(line) != std::string::npos;
            if (all) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            exchange(200ms);
        }
    }
    ::testing::AssertionResult settlesOn(const std::string& golden) { return qel_display::settlesOn(client, golden); }

    // How often the data exchange has entered its accepting state so far.
    std::size_t accepting()
    {
        qel->waitForOutput("<a line qel never writes>", 10ms);
        const std::string text = qel->output();
        std::size_t found = 0;
        for (std::size_t at = text.find("Enter state <AcceptCommand>"); at != std::string::npos; at = text.find("Enter state <AcceptCommand>", at + 1)) ++found;
        return found;
    }

    std::string gateway;
};

}  // namespace

TEST_F(QelServiceInfoTest, AToolsDealerFileFillsTheDealerPage)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4,ADX=4"}));
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.awaitAnnounced({kInfoExchangeId}, false, 60s)) << qel->output();

    // The start's notification, acknowledged, before the first request.
    const auto ready = std::chrono::steady_clock::now() + 30s;
    while (accepting() < 2) {
        ASSERT_LT(std::chrono::steady_clock::now(), ready) << qel->output();
        exchange(50ms);
    }
    // The tool's file replaces the shipped sample.
    const std::string done = frame(ADX::makeContent("Status", ADX::CBody().boolean("Result", true).integer("Message", 0)));
    ASSERT_TRUE(client.sendMessage(kInfoExchangeId, frame(ADX::makeContent("DeleteFile", ADX::CBody().text("Path", "PC_CARD/dealerdata.txt")))));
    EXPECT_EQ(exchange(30s), std::optional<std::string>(done)) << qel->output();
    std::string bytes;
    for (const std::string& line : kInfoDealerLines) bytes += line + "\r\n\r\n";
    const std::string store =
        ADX::makeContent("StoreFile", ADX::CBody().text("DesignInfo", "ci").text("Path", "PC_CARD/dealerdata.txt")) + bytes;
    ASSERT_TRUE(client.sendMessage(kInfoExchangeId, frame(store)));
    const std::optional<std::string> stored = exchange(30s);
    ASSERT_TRUE(stored) << qel->output();
    EXPECT_EQ(*stored, done);

    ASSERT_TRUE(qel_display::changeModeUntilShown(client, 2, 0, "service-running-main-menu")) << qel->output();
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgPARChangeParameter"));
    // Each touch once its page shows (its title): a loaded machine may draw a page late.
    ASSERT_TRUE(display_snapshot::touch(client, 90, 70));
    ASSERT_TRUE(qel_display::showsAreaOf(client, "service-info-menu", 18, 6, 444, 30)) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 330, 129));
    ASSERT_TRUE(qel_display::showsAreaOf(client, "service-running-dealer", 18, 6, 444, 30)) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 148, 244));
    EXPECT_TRUE(gatewayShowsTheLines(30s)) << gateway << qel->output();
    EXPECT_TRUE(settlesOn("service-running-dealer")) << qel->output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}

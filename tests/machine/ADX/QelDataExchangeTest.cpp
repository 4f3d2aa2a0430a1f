// The running program: a PC tool speaks the data exchange with qel --headless on the shipped
// data. It replays the example session of the guide byte for byte, loads a design file,
// watches a parameter that a remote script announces, acknowledges one notification and lets
// the next one time out, and sees the service go offline and come back.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "commands/CommandTesting.h"
#include "machine/ADX/AdxContent.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "support/SensorFootTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint8_t kId = 4;

std::string u32(std::uint32_t value)
{
    std::string bytes;
    ADX::appendUInt32(bytes, value);
    return bytes;
}
std::string request(const std::string& name, const ADX::CBody& body = ADX::CBody())
{
    const std::string content = ADX::makeContent(name, body);
    return ADX::frameHeader(content.size()) + content;
}
std::string contentName(const std::string& frame)
{
    if (frame.size() < 12) return "";
    return frame.substr(12, ADX::uint32At(frame.data() + 8));
}
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
}

// The packets of the guide's example session of the data exchange: direction (true: tool to
// qel) and the packet's bytes.
std::vector<std::pair<bool, std::string>> guideSession()
{
    std::ifstream guide(fs::path(QEL_SOURCE_DIR) / "docs/serial-protocol.md");
    std::string line;
    bool inSection = false;
    bool inExample = false;
    std::vector<std::pair<bool, std::string>> packets;
    bool open = false;
    auto hexTokens = [](std::istringstream& words, std::string& bytes) {
        std::string token;
        while (words >> token) {
            if (token.size() != 2 || token.find_first_not_of("0123456789ABCDEF") != std::string::npos) return false;
            bytes += static_cast<char>(std::stoi(token, nullptr, 16));
        }
        return true;
    };
    while (std::getline(guide, line)) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## PC data exchange (id 4)";
        if (line.rfind("### ", 0) == 0) inExample = inSection && line == "### Example session";
        if (!inExample) continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "→" || first == "←") {
            packets.emplace_back(first == "→", "");
            open = hexTokens(words, packets.back().second);
        } else if (open) {
            std::string more;
            std::istringstream again(line);
            open = !first.empty() && hexTokens(again, more);
            if (open) packets.back().second += more;
        }
    }
    return packets;
}

class QelDataExchangeTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        design.resize(1 << 20);
        for (std::size_t i = 0; i < design.size(); ++i) design[i] = static_cast<char>((i * 131) >> 3);
        testing_support::writeFile(folder.root / "PC_CARD/Flower.exp", design);
        const std::uint16_t port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        // The guide's session is one of a machine in Sewing: without the sensor foot.
        ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string(), "--trace",
                                     "ADX=4"},
            std::map<std::string, std::string>{});
        ASSERT_TRUE(tool.connectWithin(port, 60s)) << qel->output() << qel->errors();
        ASSERT_TRUE(tool.awaitAnnounced({2, kId}, false, 60s)) << qel->output();
        // The start's notification: acknowledged when it reached the tool, else timed out.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (count(qel->output(), "Enter state <AcceptCommand>") < 2) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << qel->output();
            if (const auto message = tool.readMessage(50ms); message && message->first == kId) {
                ASSERT_EQ(contentName(message->second), "MachineState");
                ASSERT_TRUE(tool.sendMessage(kId, request("Status", ADX::CBody().boolean("Result", true))));
            }
            readOutput();
        }
    }
    void TearDown() override
    {
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
        // Only the data exchange's refusals of what the tests sent are errors (besides the absent
        // foot and a loaded machine's missed deadlines).
        std::istringstream lines(qel->output());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("/Error/") != std::string::npos && line.rfind("ASL/Error/", 0) != 0 && !testing_support::isMissedDeadline(line)) {
                EXPECT_EQ(line.rfind("ADX/Error/", 0), 0u) << line;
            }
        }
    }

    // Reads what qel has written meanwhile.
    void readOutput() { qel->waitForOutput("<a line qel never writes>", 10ms); }
    // Waits until qel's output holds the text as often as asked.
    bool waitForLines(const std::string& text, std::size_t times)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (count(qel->output(), text) < times) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            readOutput();
        }
        return true;
    }
    // The next message of id 4 and the next of id 2, read as they come.
    std::string next(std::uint8_t id, std::chrono::milliseconds limit = 20s)
    {
        std::deque<std::string>& waiting = id == kId ? m_exchange : m_scripts;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (waiting.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            auto message = tool.readMessage(left);
            if (!message) return "";
            if (message->first == kId) m_exchange.push_back(std::move(message->second));
            if (message->first == 2) m_scripts.push_back(std::move(message->second));
        }
        std::string first = std::move(waiting.front());
        waiting.pop_front();
        return first;
    }
    std::string ask(const std::string& frame)
    {
        EXPECT_TRUE(tool.sendMessage(kId, frame));
        return next(kId);
    }
    // Runs a remote script that announces SEW_SPEED_LIMIT with the value.
    void announceSpeedLimit(int value)
    {
        using namespace command_testing;
        const std::string command = script({element(
            "CCmdPARParameterChanged", attribute("ParamName", text("SEW_SPEED_LIMIT")) +
                                           "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>2</VARIANT_TYPE><VARIANT_VALUE>" +
                                           std::to_string(value) +
                                           "</VARIANT_VALUE></ParamValue>"
                                           "<ParamMinValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMinValue>"
                                           "<ParamMaxValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMaxValue>")});
        char length[16];
        std::snprintf(length, sizeof length, "%10d", static_cast<int>(command.size()));
        ASSERT_TRUE(tool.sendMessage(2, "<CSI_Command>" + std::string(length) + command + "</CSI_Command>"));
        EXPECT_NE(next(2).find("onCmdExecuterSuccessful"), std::string::npos) << qel->output();
    }

    testing_support::TemporaryDataRoot folder;
    const fs::path registryFile = folder.root / "registry";
    std::unique_ptr<testing_support::QelProcess> qel;
    spd_testing::SpdClient tool;
    std::string design;

private:
    std::deque<std::string> m_exchange;
    std::deque<std::string> m_scripts;
};

TEST_F(QelDataExchangeTest, TheGuidesExampleSessionReplaysByteForByte)
{
    const std::vector<std::pair<bool, std::string>> packets = guideSession();
    ASSERT_EQ(packets.size(), 14u);
    for (const auto& [toQel, packet] : packets) {
        ASSERT_GE(packet.size(), 5u);
        ASSERT_EQ(packet.substr(0, 3), std::string("\xA5\x04\x01", 3));
        const std::string payload = packet.substr(5);
        ASSERT_EQ(static_cast<unsigned char>(packet[3]) | static_cast<unsigned char>(packet[4]) << 8, static_cast<int>(payload.size()));
        if (toQel) {
            ASSERT_TRUE(tool.sendRaw(packet));
        } else {
            EXPECT_EQ(next(kId), payload);
        }
    }
}

TEST_F(QelDataExchangeTest, ADesignFileIsListedAndLoadedByteForByte)
{
    const std::string listing = ask(request("DirectoryRequest", ADX::CBody().text("Path", "PC_CARD")));
    EXPECT_NE(listing.find(u32(4) + "Size" + u32(7) + "1048576"), std::string::npos);
    const std::string loaded = ask(request("LoadFile", ADX::CBody().text("Path", "PC_CARD\\FLOWER.EXP")));
    ASSERT_EQ(contentName(loaded), "LoadResult") << qel->output();
    ASSERT_GE(loaded.size(), design.size());
    EXPECT_EQ(ADX::uint32At(loaded.data() + 4), loaded.size() - 8);
    EXPECT_EQ(loaded.substr(loaded.size() - design.size()), design);
    const std::string devices = ask(request("GetDeviceList"));
    for (const char* device : {"PC_CARD", "EBY_PC_CARD", "EmbroideryUserDesigns", "MyDesign", "Personal", "MyCombination"}) {
        EXPECT_NE(devices.find(u32(4) + "Name" + u32(static_cast<std::uint32_t>(std::strlen(device))) + device), std::string::npos)
            << device;
    }
}

TEST_F(QelDataExchangeTest, AWatchedParameterIsNotifiedAndAnUnansweredNotificationTakesTheLinkOffline)
{
    ASSERT_EQ(ask(request("ParameterRequest", ADX::CBody().integer("ParameterId", 307).text("Action", "notify"))),
              request("Status", ADX::CBody().boolean("Result", true).integer("Message", 0)));
    announceSpeedLimit(900);
    const std::string data = next(kId);
    EXPECT_EQ(data, request("ParameterData", ADX::CBody().nested("Parameter", ADX::CBody().integer("Id", 307).text("Value", "900 "))));
    const std::size_t acknowledged = count(qel->output(), "ACK received. Notification command succeeded.");
    ASSERT_TRUE(tool.sendMessage(kId, request("Status", ADX::CBody().boolean("Result", true))));
    EXPECT_TRUE(waitForLines("ACK received. Notification command succeeded.", acknowledged + 1)) << qel->output();

    const std::size_t offline = count(qel->output(), "PC connection went offline. Retry in 2 seconds.");
    const std::size_t timedOut = count(qel->output(), "Timeout receiving ACK.");
    announceSpeedLimit(950);
    EXPECT_EQ(contentName(next(kId)), "ParameterData");
    EXPECT_TRUE(waitForLines("Timeout receiving ACK.", timedOut + 1)) << qel->output();
    EXPECT_TRUE(waitForLines("PC connection went offline. Retry in 2 seconds.", offline + 1));
    // A request while offline is answered once the link is back, about 2 s later.
    const auto sent = std::chrono::steady_clock::now();
    const std::string mode = ask(request("GetMachineMode"));
    EXPECT_EQ(contentName(mode), "MachineMode") << testing::PrintToString(mode) << qel->output();
    EXPECT_GT(std::chrono::steady_clock::now() - sent, 1s);
}

}  // namespace

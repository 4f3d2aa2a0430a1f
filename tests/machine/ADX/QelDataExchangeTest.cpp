// The running program: a PC tool speaks the data exchange with qel --headless on the shipped
// data (tests/app/QelGuideExamplesTest replays the guide's example session). It loads a design
// file, watches a parameter that a remote script announces, acknowledges one notification and
// lets the next one time out, and sees the service go offline and come back.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "commands/CommandTesting.h"
#include "machine/ADX/AdxContent.h"
#include "messaging/HeapAccountTesting.h"
#include "messaging/ShippedQel.h"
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
        // A machine in Sewing: without the sensor foot.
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
    // The next message of the id (4, 2 or 1), read as they come.
    std::string next(std::uint8_t id, std::chrono::milliseconds limit = 20s)
    {
        std::deque<std::string>& waiting = m_waiting[id];
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (waiting.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            auto message = tool.readMessage(left);
            if (!message) return "";
            if (message->first == kId || message->first == 2 || message->first == 1) {
                m_waiting[message->first].push_back(std::move(message->second));
            }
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
        ASSERT_TRUE(tool.sendMessage(2, spd_testing::scriptRequest(command)));
        EXPECT_NE(next(2).find("onCmdExecuterSuccessful"), std::string::npos) << qel->output();
    }

    testing_support::TemporaryDataRoot folder;
    const fs::path registryFile = folder.root / "registry";
    std::unique_ptr<testing_support::QelProcess> qel;
    spd_testing::SpdClient tool;
    std::string design;

private:
    std::map<std::uint8_t, std::deque<std::string>> m_waiting;
};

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

// A stitch pattern is listed with the bytes its load gives, on every pattern device.
TEST_F(QelDataExchangeTest, EveryListedStitchPatternHasTheSizeOfItsLoad)
{
    std::size_t checked = 0;
    for (const std::string device : {"Practical", "Decorative", "KMT"}) {
        SCOPED_TRACE(device);
        const fs::path folder = fs::path(QEL_SHIPPED_DATA_DIR) / "SEW" / device;
        std::istringstream index(testing_support::readFile(folder / "catalog.txt"));
        for (std::string line; std::getline(index, line);) {
            std::istringstream words(line);
            std::string kind;
            std::string name;
            if (!(words >> kind >> name) || kind != "entry") continue;
            const fs::path file = folder / name;
            const std::string size = std::to_string(fs::file_size(file));
            const std::string listing = ask(request("DirectoryRequest", ADX::CBody().text("Path", device)));
            const std::string listed = u32(4) + "Name" + u32(static_cast<std::uint32_t>(name.size())) + name + u32(4) + "Size" +
                                       u32(static_cast<std::uint32_t>(size.size())) + size;
            EXPECT_NE(listing.find(listed), std::string::npos) << name << " of " << size << " bytes";
            const std::string loaded = ask(request("LoadFile", ADX::CBody().text("Path", device + "/" + name)));
            ASSERT_EQ(contentName(loaded), "LoadResult") << name;
            EXPECT_EQ(loaded.substr(loaded.size() - fs::file_size(file)), testing_support::readFile(file)) << name;
            ++checked;
        }
    }
    EXPECT_GE(checked, 5u);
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

// Requests a tool sends while the link is offline are kept and answered in their order once it
// is back, before a notification that became due meanwhile; that one follows them.
TEST_F(QelDataExchangeTest, RequestsKeptWhileOfflineAreAnsweredInOrderBeforeTheNextNotification)
{
    ASSERT_EQ(ask(request("ParameterRequest", ADX::CBody().integer("ParameterId", 307).text("Action", "notify"))),
              request("Status", ADX::CBody().boolean("Result", true).integer("Message", 0)));
    const std::size_t offline = count(qel->output(), "PC connection went offline. Retry in 2 seconds.");
    announceSpeedLimit(900);
    EXPECT_EQ(contentName(next(kId)), "ParameterData");
    // Not acknowledged: the link goes offline for 2 s.
    ASSERT_TRUE(waitForLines("PC connection went offline. Retry in 2 seconds.", offline + 1)) << qel->output();
    const char* const names[] = {"GetMachineMode", "GetDeviceList", "DirectoryRequest"};
    for (const char* name : names) {
        ADX::CBody body;
        if (std::string(name) == "DirectoryRequest") body.text("Path", "PC_CARD");
        ASSERT_TRUE(tool.sendMessage(kId, request(name, body)));
    }
    // A change that becomes due while the requests wait.
    announceSpeedLimit(950);
    for (const char* answer : {"MachineMode", "DeviceList", "DirectoryInfo"}) {
        const std::string reply = next(kId);
        ASSERT_EQ(contentName(reply), answer) << testing::PrintToString(reply) << qel->output();
    }
    EXPECT_EQ(next(kId), request("ParameterData", ADX::CBody().nested("Parameter", ADX::CBody().integer("Id", 307).text("Value", "950 "))));
    ASSERT_TRUE(tool.sendMessage(kId, request("Status", ADX::CBody().boolean("Result", true))));
    EXPECT_EQ(contentName(ask(request("GetMachineMode"))), "MachineMode");
    EXPECT_EQ(count(qel->output(), "PC connection went offline. Retry in 2 seconds."), offline + 1) << qel->output();
}

// Every file up to 15 MiB (as much as a load gives back) is stored whole, also right after a
// fresh start; a larger one, up to the most a message carries, is refused with 10 before
// anything is made. Nothing of it is fatal.
TEST_F(QelDataExchangeTest, EveryFileUpToTheLimitIsStoredAndALargerOneIsRefused)
{
    constexpr std::size_t MiB = 1u << 20;
    const ADX::CBody items = ADX::CBody().text("DesignInfo", "ci");
    const auto store = [&](const std::string& name, const std::string& bytes) {
        const std::string content = ADX::makeContent("StoreFile", ADX::CBody(items).text("Path", "PC_CARD/" + name)) + bytes;
        return ask(ADX::frameHeader(content.size()) + content);
    };
    const std::string stored = request("Status", ADX::CBody().boolean("Result", true).integer("Message", 0));
    const std::string refused = request("Status", ADX::CBody().boolean("Result", false).integer("Message", 10));
    const std::size_t most = 16 * MiB - 8 - (ADX::makeContent("StoreFile", ADX::CBody(items).text("Path", "PC_CARD/L5.EXP")).size());
    const struct {
        const char* name;
        std::size_t size;
        bool fits;
    } cases[] = {{"L1.EXP", 12 * MiB, true}, {"L2.EXP", 15 * MiB, true}, {"L3.EXP", 1, true},
                 {"L4.EXP", 15 * MiB + 1, false}, {"L5.EXP", most, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = testing_support::randomBytes(c.size, static_cast<unsigned>(c.size));
        ASSERT_EQ(store(c.name, bytes), c.fits ? stored : refused) << qel->output();
        EXPECT_EQ(fs::exists(folder.root / "PC_CARD" / c.name), c.fits);
        if (c.fits) {
            EXPECT_TRUE(testing_support::readFile(folder.root / "PC_CARD" / c.name) == bytes);
        }
    }
    EXPECT_EQ(qel->output().find("Out Of Memory"), std::string::npos) << qel->output();
    EXPECT_EQ(qel->output().find("Low Memory"), std::string::npos) << qel->output();
    EXPECT_EQ(contentName(ask(request("GetMachineMode"))), "MachineMode");
}

// A file of the largest size goes in and out again and again, and each time the heap account
// comes back to where it started: the file is held once while in flight, and let go when its
// reply has gone.
TEST_F(QelDataExchangeTest, TheLargestFileStoredAndLoadedThreeTimesLeavesTheHeapAccountWhereItStarted)
{
    constexpr std::uint32_t kSlackKB = 1000;
    const std::optional<std::uint32_t> start = spd_testing::settledHeapAccountKB(tool);
    ASSERT_TRUE(start.has_value());
    const std::string bytes = testing_support::randomBytes(15u << 20, 15);
    const std::string stored = request("Status", ADX::CBody().boolean("Result", true).integer("Message", 0));
    const std::string content = ADX::makeContent(
        "LoadResult", ADX::CBody().text("FileName", "BIG.EXP").boolean("Valid", true).text("Type", "design").boolean("ReadOnly", false));
    const std::string loaded = ADX::frameHeader(content.size() + bytes.size()) + content + bytes;
    const std::string storeContent = ADX::makeContent("StoreFile", ADX::CBody().text("Path", "PC_CARD/BIG.EXP")) + bytes;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(ask(ADX::frameHeader(storeContent.size()) + storeContent), stored);
        EXPECT_LE(spd_testing::heapAccountKB(tool).value_or(UINT32_MAX), *start + kSlackKB);
        ASSERT_TRUE(ask(request("LoadFile", ADX::CBody().text("Path", "PC_CARD/BIG.EXP"))) == loaded);
        EXPECT_LE(spd_testing::heapAccountKB(tool).value_or(UINT32_MAX), *start + kSlackKB);
        ASSERT_EQ(ask(request("DeleteFile", ADX::CBody().text("Path", "PC_CARD/BIG.EXP"))), stored);
    }
}

// A parameter controller's request (id 1): command, id and value.
std::string parameterRequest(std::int32_t command, std::int32_t id, std::int32_t value = 0)
{
    std::string bytes;
    for (const std::int32_t field : {command, id, value}) ADX::appendUInt32(bytes, static_cast<std::uint32_t>(field));
    return command == 3 ? bytes : bytes.substr(0, 8);
}
// The parameter controller's answer "4 <id> <value>" as the tool reads it.
std::string parameterAnswer(const std::string& text)
{
    return std::string{static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)} + text;
}

// A text keeps every blank on its way: changed over the data exchange, it is announced to both
// the parameter controller's listener and the data exchange's watcher as it was sent.
TEST_F(QelDataExchangeTest, ATextComesBackWithEveryBlank)
{
    ASSERT_TRUE(tool.sendMessage(1, parameterRequest(1, 259)));
    ASSERT_EQ(ask(request("ParameterRequest", ADX::CBody().integer("ParameterId", 259).text("Action", "notify"))),
              request("Status", ADX::CBody().boolean("Result", true).integer("Message", 0)));
    for (const std::string text : {"X Y", "X Y ", " X  Y  ", "X"}) {
        SCOPED_TRACE("\"" + text + "\"");
        ASSERT_EQ(ask(request("ChangeParameter", ADX::CBody().integer("Id", 259).text("Value", text))),
                  request("Status", ADX::CBody().boolean("Result", true).integer("Message", 0)));
        EXPECT_EQ(next(kId), request("ParameterData", ADX::CBody().nested("Parameter", ADX::CBody().integer("Id", 259).text("Value", text))));
        ASSERT_TRUE(tool.sendMessage(kId, request("Status", ADX::CBody().boolean("Result", true))));
        // The listener's answers up to the one of this text (the first is the value before).
        std::string answer;
        for (int i = 0; i < 4 && answer != parameterAnswer("4 259 " + text); ++i) answer = next(1, 5s);
        EXPECT_EQ(answer, parameterAnswer("4 259 " + text));
    }
}

// Counts changed through the parameter controller (id 1) are never negative and their totals
// never pass the largest long: such a change is refused, as from a script, and a listening tool
// hears the figures as they stay.
TEST_F(QelDataExchangeTest, ACountIsNeverSetNegativeNorItsTotalPastTheLargestLong)
{
    for (const std::int32_t id : {474, 475, 476}) ASSERT_TRUE(tool.sendMessage(1, parameterRequest(1, id)));
    // The latest answer of each id, once it is the expected one (or 10 s have gone).
    std::map<std::int32_t, std::string> latest;
    const auto hears = [&](std::int32_t id, const std::string& value) {
        const std::string expected = parameterAnswer("4 " + std::to_string(id) + " " + value);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (latest[id] != expected && std::chrono::steady_clock::now() < deadline) {
            const std::string answer = next(1, 1s);
            if (answer.size() < 2) continue;
            const std::string text = answer.substr(2);
            const std::size_t blank = text.find(' ', 2);
            latest[std::stoi(text.substr(2, blank - 2))] = answer;
        }
        return latest[id] == expected;
    };
    ASSERT_TRUE(tool.sendMessage(1, parameterRequest(3, 475, 100)));
    ASSERT_TRUE(tool.sendMessage(1, parameterRequest(3, 476, 0)));
    ASSERT_TRUE(tool.sendMessage(1, parameterRequest(3, 477, 0)));
    ASSERT_TRUE(hears(475, "100") && hears(476, "0") && hears(474, "100")) << qel->output();
    const struct {
        std::int32_t id, value;
        const char* sewing;
        const char* embroidery;
        const char* total;
    } cases[] = {{475, -52323, "100", "0", "100"},
                 {476, -1, "100", "0", "100"},
                 {475, 2147483647, "2147483647", "0", "2147483647"},
                 {476, 1, "2147483647", "0", "2147483647"},
                 {475, 0, "0", "0", "0"},
                 {476, 2147483647, "0", "2147483647", "2147483647"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " = " + std::to_string(c.value));
        latest.clear();
        ASSERT_TRUE(tool.sendMessage(1, parameterRequest(3, c.id, c.value)));
        EXPECT_TRUE(hears(475, c.sewing)) << latest[475];
        EXPECT_TRUE(hears(476, c.embroidery)) << latest[476];
        EXPECT_TRUE(hears(474, c.total)) << latest[474];
    }
}

// A tool that connects right after the start, on the shipped machine: the start's notification
// went out while no tool was there, so the tool's first request is answered at once, not with
// status 28 for an acknowledgement it was never asked for.
TEST(QelEarlyToolTest, AToolThatConnectsRightAfterTheStartIsAnsweredAtOnce)
{
    spd_testing::ShippedQel qel;
    ASSERT_NO_FATAL_FAILURE(qel.startUnconnected());
    ASSERT_TRUE(qel.qel->waitForOutput("MAIN/Info/Default> qel is up", 60s)) << qel.qel->output() << qel.qel->errors();
    ASSERT_NO_FATAL_FAILURE(qel.reconnect());
    ASSERT_TRUE(qel.client.awaitAnnounced({kId})) << qel.qel->output();
    ASSERT_TRUE(qel.client.sendMessage(kId, request("GetMachineMode")));
    const std::optional<std::string> first = qel.client.readMessageOf(kId, 20s);
    ASSERT_TRUE(first.has_value()) << qel.qel->output();
    EXPECT_EQ(contentName(*first), "MachineMode");
    EXPECT_EQ(qel.qel->output().find("Timeout receiving ACK."), std::string::npos) << qel.qel->output();
    qel.client.close();
    qel.qel->signal(SIGTERM);
    EXPECT_EQ(qel.qel->waitForExit(30s), 0) << qel.qel->errors();
}

}  // namespace

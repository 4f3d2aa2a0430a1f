// The accessory link in the running program: an accessory played on the TCP end of the
// emulated "uartPS2" of qel --headless on the shipped data. It is pinged until it answers,
// connects (the shipped enter script greets it), is identified, reads and writes parameters,
// runs scripts, switches the data log on and off and reads the log file back, and is let go
// after its silence; an accessory that sends random bytes for a minute is served afterwards.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

#include "BcpTesting.h"
#include "emulator/PFE/CAccessoryOutputPoint.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/AccessoryPeer.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace bcp_testing;
using testing_support::AccessoryPeer;
using Clock = std::chrono::steady_clock;

std::int64_t msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The packets of the guide's example session: direction (true: the accessory sends) and bytes.
std::vector<std::pair<bool, Bytes>> guideSession()
{
    std::ifstream guide(fs::path(QEL_SOURCE_DIR) / "docs/accessory-link.md");
    std::vector<std::pair<bool, Bytes>> packets;
    bool inExample = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.rfind("## ", 0) == 0) inExample = line == "## Example session";
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (!inExample || (first != "→" && first != "←")) continue;
        packets.emplace_back(first == "→", Bytes{});
        for (std::string token; words >> token && token.size() == 2 && std::isxdigit(token[0]) && std::isxdigit(token[1]);) {
            packets.back().second.push_back(static_cast<std::uint8_t>(std::stoi(token, nullptr, 16)));
        }
    }
    return packets;
}

class QelAccessoryTest : public testing::Test {
protected:
    void startQel(const std::string& traceLevels)
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const fs::path registryFile = folder.root / "registry";
        const std::uint16_t linkPort = spd_testing::freePort();
        const std::uint16_t accessoryPort = spd_testing::freePort();
        ASSERT_NE(linkPort, 0);
        ASSERT_NE(accessoryPort, 0);
        host::Registry registry(registryFile);
        ASSERT_TRUE(registry.writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", linkPort));
        ASSERT_TRUE(registry.writeValue32(PFE::CAccessoryOutputPoint::settingsKey, "Port", accessoryPort));
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string(), "--trace",
                                     traceLevels},
            std::map<std::string, std::string>{});
        ASSERT_TRUE(peer.connectWithin(accessoryPort, 60s)) << qel->output() << qel->errors();
    }
    void TearDown() override
    {
        if (!qel) return;
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(30s), 0) << qel->errors();
    }

    // Reads what qel wrote meanwhile, so that its pipe never fills.
    void drain() { qel->waitForOutput("<a line qel never writes>", 1ms); }
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit = 20s) { return qel->waitForOutput(text, limit); }
    // Waits for the text in what qel writes after the mark (a size of its output).
    bool waitForOutputAfter(std::size_t mark, const std::string& text, std::chrono::milliseconds limit = 20s)
    {
        const auto deadline = Clock::now() + limit;
        while (qel->output().find(text, mark) == std::string::npos) {
            if (Clock::now() > deadline) return false;
            qel->waitForOutput("<a line qel never writes>", 5ms);
        }
        return true;
    }
    // The next ping, not answered; other packages on the way are kept.
    std::optional<Clock::time_point> nextPing(std::chrono::milliseconds limit = 5s)
    {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            drain();
            const std::optional<Bytes> package = peer.nextPackage(100ms);
            if (package && *package == AccessoryPeer::ping) return Clock::now();
            if (package) others.push_back(*package);
        }
        return std::nullopt;
    }
    // Sends the request and waits for the next package that is no ping, answering pings.
    std::optional<Bytes> ask(const Bytes& request, std::chrono::milliseconds limit = 10s)
    {
        peer.send(request);
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            drain();
            if (std::optional<Bytes> answer = peer.nextAnswer(100ms)) return answer;
        }
        return std::nullopt;
    }
    testing_support::TemporaryDataRoot folder;
    std::unique_ptr<testing_support::QelProcess> qel;
    AccessoryPeer peer;
    std::vector<Bytes> others;
};

}  // namespace

TEST_F(QelAccessoryTest, AnAccessoryIsPingedConnectedServedAndLetGoAfterItsSilence)
{
    ASSERT_NO_FATAL_FAILURE(startQel("BCP=4"));

    // Disconnected: a ping, the answer window of 200 ms, 777 ms more, the next ping.
    ASSERT_TRUE(nextPing(10s).has_value()) << qel->output();
    Clock::time_point last = *nextPing();
    for (int i = 0; i < 2; ++i) {
        const std::optional<Clock::time_point> ping = nextPing();
        ASSERT_TRUE(ping.has_value()) << qel->output();
        EXPECT_GE(msBetween(last, *ping), 900);
        EXPECT_LE(msBetween(last, *ping), 1250);
        last = *ping;
    }
    EXPECT_EQ(qel->output().find("State Connected"), std::string::npos);

    // A start byte within the window: connected, and the application script greets.
    peer.send(AccessoryPeer::keepAlive);
    ASSERT_TRUE(waitForOutput("BCP/Info/Default> State Connected")) << qel->output();
    EXPECT_TRUE(waitForOutput("BCP/Warning/Default> Application: lmv started"));
    EXPECT_TRUE(waitForOutput("lmvscripts.zip|enter.xml/Error/Default> CCmdTrace: Lomvara accessory connected")) << qel->output();

    // Connected: a ping every second, each answered.
    last = *nextPing();
    for (int i = 0; i < 3; ++i) {
        peer.send(AccessoryPeer::keepAlive);
        const std::optional<Clock::time_point> ping = nextPing();
        ASSERT_TRUE(ping.has_value()) << qel->output();
        EXPECT_GE(msBetween(last, *ping), 950);
        EXPECT_LE(msBetween(last, *ping), 1300);
        last = *ping;
    }
    peer.send(AccessoryPeer::keepAlive);

    // The identification, reads of a parameter and of the status flags.
    EXPECT_EQ(ask(package(0x00, {0x00})), package(0x00, Bytes{0x08} + textBytes("HALVORN") + Bytes{0x00}));
    EXPECT_EQ(ask(spRequest(1, 0, idBytes(696))), spReply(1, 0, 0, textBytes("0 ") + Bytes{0x00}));
    const std::optional<Bytes> flags = ask(spRequest(2, 0, idBytes(0)));
    ASSERT_TRUE(flags.has_value());
    ASSERT_TRUE(waitForOutput("SP:Value Needle"));
    std::smatch bits;
    const std::string output = qel->output();
    ASSERT_TRUE(std::regex_search(output, bits,
                                  std::regex("SP:Value Needle (\\d) Foot (\\d) UThread (\\d) LThread (\\d) Busy (\\d) "
                                             "SafetyCircuit (\\d) Drive (\\d) FeedDog (\\d)")));
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) value |= std::stoi(bits[bit + 1]) << bit;
    EXPECT_EQ(value & 0x50, 0x10);  // busy outside the serial interface mode, the drive never
    EXPECT_EQ(*flags, spReply(2, 0, 0, textBytes(std::to_string(value)) + Bytes{0x00}));

    // The data log on, two scripts (one of the shipped test scripts and one that is missing),
    // a read of the flags, the log off.
    const auto asked = Clock::now();
    EXPECT_EQ(ask(spRequest(3, 1, idBytes(696) + textBytes("1"))), spReply(3, 1, 0));
    EXPECT_LT(msBetween(asked, Clock::now()), 4000);  // by the announcement, not the time-out
    EXPECT_EQ(ask(spRequest(4, 2, textBytes("test:commandenginecheck"))), spReply(4, 2, 0));
    EXPECT_EQ(ask(spRequest(5, 2, textBytes("demo") + Bytes{0x00})), spReply(5, 2, 1));
    EXPECT_TRUE(waitForOutput("CMDI/Error/Default> Failed to load: demo.xml")) << qel->output();
    EXPECT_EQ(ask(spRequest(6, 0, idBytes(0))), spReply(6, 0, 0, textBytes(std::to_string(value)) + Bytes{0x00}));
    EXPECT_EQ(ask(spRequest(7, 0, idBytes(696))), spReply(7, 0, 0, textBytes("1 ") + Bytes{0x00}));
    EXPECT_EQ(ask(spRequest(8, 1, idBytes(696) + textBytes("0"))), spReply(8, 1, 0));
    const fs::path log = folder.root / "PC_CARD/BCPLog1.txt";
    ASSERT_TRUE(fs::exists(log)) << qel->output();
    std::istringstream lines(testing_support::readFile(log.string()));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Time\tUSSSet\tUSSStat\tDrStat\tRPM\tFootPos\tThreadTension\tComment\r");
    std::vector<std::string> comments;
    const std::regex format("(\\d+)\\t[01]\\t[01]\\t[01]\\t-?\\d+\\t[01]\\t-?\\d+\\.\\d\\d\\t(.*)\\r");
    for (std::smatch fields; std::getline(lines, line);) {
        ASSERT_TRUE(std::regex_match(line, fields, format)) << line;
        comments.push_back(fields[2]);
    }
    const std::vector<std::string> ours = {"testscripts.zip|commandenginecheck.xml", "demo.xml", "Read Statusflags"};
    std::vector<std::string> found;
    for (const std::string& comment : comments) {
        if (std::find(ours.begin(), ours.end(), comment) != ours.end()) found.push_back(comment);
    }
    EXPECT_EQ(found, ours) << testing::PrintToString(comments);

    // Unknown protocols, a start byte inside a payload, then a package that is served.
    EXPECT_EQ(ask(package(0x05, {0x00})), (Bytes{0xAA, 0x00, 0x00, 0x01, 0x12}));
    peer.send(package(0x01, {0x00, 0x09, 0xAA}));
    EXPECT_TRUE(waitForOutput("BCP/Warning/Default> StartOfPackage-Byte found in payload")) << qel->output();
    EXPECT_EQ(ask(spRequest(10, 0, idBytes(800))), spReply(10, 0, 0, Bytes{0x00}));
    EXPECT_TRUE(others.empty()) << others.size();

    // Silence: pings one, two and three seconds after the last package, then disconnected and
    // the application script aborted.
    const auto silent = Clock::now();
    const std::size_t mark = qel->output().size();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(nextPing().has_value());
    ASSERT_TRUE(waitForOutputAfter(mark, "BCP/Info/Default> State Disconnected", 5s));
    const auto gone = Clock::now();
    EXPECT_GE(msBetween(silent, gone), 3300);
    EXPECT_LE(msBetween(silent, gone), 4500);
    EXPECT_TRUE(waitForOutputAfter(mark, "BCP/Warning/Default> Application: lmv terminated with failure")) << qel->output();
    EXPECT_TRUE(nextPing().has_value());
}

TEST_F(QelAccessoryTest, AMinuteOfRandomBytesLeavesTheLinkServingAndTheProgramRunning)
{
    ASSERT_NO_FATAL_FAILURE(startQel("BCP=3"));
    // Connected and identified first (the lines of the link are off).
    ASSERT_TRUE(nextPing(10s).has_value()) << qel->output();
    peer.send(AccessoryPeer::keepAlive);
    const Bytes identification = package(0x00, Bytes{0x08} + textBytes("HALVORN") + Bytes{0x00});
    ASSERT_EQ(ask(package(0x00, {0x00})), identification);
    // About the line's own rate: a kilobyte every 100 ms.
    std::mt19937 random(55);
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end) {
        Bytes noise(1024);
        for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
        ASSERT_TRUE(peer.send(noise)) << qel->errors();
        peer.readFor(100ms);
        drain();
    }
    // Whatever state the noise left, the link takes the accessory back and answers it.
    peer.readFor(3s);
    bool answered = false;
    for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
        answered = ask(package(0x00, {0x00}), 3s) == identification;
    }
    EXPECT_TRUE(answered) << qel->errors();
    EXPECT_FALSE(qel->waitForExit(10ms).has_value());
}

TEST_F(QelAccessoryTest, TheGuidesExampleSessionHoldsByteForByte)
{
    const std::vector<std::pair<bool, Bytes>> session = guideSession();
    ASSERT_EQ(session.size(), 16u);
    ASSERT_NO_FATAL_FAILURE(startQel("BCP=3"));
    // The first ping is taken as it comes; the accessory's answer follows at once.
    ASSERT_EQ(session[0], std::make_pair(false, AccessoryPeer::ping));
    ASSERT_TRUE(nextPing(10s).has_value()) << qel->output();
    for (std::size_t i = 1; i < session.size(); ++i) {
        const auto& [fromAccessory, bytes] = session[i];
        SCOPED_TRACE(hex(bytes));
        if (fromAccessory) {
            ASSERT_TRUE(peer.send(bytes));
        } else {
            std::optional<Bytes> answer;
            for (const auto deadline = Clock::now() + 10s; !answer && Clock::now() < deadline;) {
                drain();
                answer = peer.nextAnswer(100ms);
            }
            EXPECT_EQ(answer, bytes);
        }
    }
    std::string log = testing_support::readFile((folder.root / "PC_CARD/BCPLog1.txt").string());
    EXPECT_EQ(log.rfind("Time\tUSSSet\tUSSStat\tDrStat\tRPM\tFootPos\tThreadTension\tComment\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("\tdemo.xml\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tRead Statusflags\r\n"), std::string::npos) << log;
    EXPECT_TRUE(others.empty());
}

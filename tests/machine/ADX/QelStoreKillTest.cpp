// The running program killed in the middle of storing: a PC tool stores 1 MiB files with
// qel --headless on a copy of the shipped data, and qel gets SIGKILL at random moments, while
// the request is still on its way or while the file is written. After each new start every
// file is there whole or not at all, and no temporary file is left.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "machine/ADX/AdxContent.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint8_t kStoreContext = 4;
constexpr int kRounds = 20;

std::string contentOf(int round)
{
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(round) * 13) >> 2);
    return bytes;
}
std::string storeRequest(int round)
{
    const std::string content = ADX::makeContent("StoreFile", ADX::CBody().text("Path", "PC_CARD/K" + std::to_string(round) + ".exp"));
    const std::string bytes = contentOf(round);
    return ADX::frameHeader(content.size() + bytes.size()) + content + bytes;
}
std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
}

class QelStoreKillTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Starts qel and waits until its data exchange takes requests.
    void start()
    {
        const std::uint16_t port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        tool = std::make_unique<spd_testing::SpdClient>();
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string(), "--trace",
                                     "ADX=4"},
            std::map<std::string, std::string>{});
        ASSERT_TRUE(tool->connectWithin(port, 60s)) << qel->output() << qel->errors();
        ASSERT_TRUE(tool->awaitAnnounced({kStoreContext}, false, 60s)) << qel->output();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (occurrences(qel->output(), "Enter state <AcceptCommand>") < 2) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << qel->output();
            if (const auto message = tool->readMessage(50ms); message && message->first == kStoreContext) {
                const std::string ack = ADX::makeContent("Status", ADX::CBody().boolean("Result", true));
                ASSERT_TRUE(tool->sendMessage(kStoreContext, ADX::frameHeader(ack.size()) + ack));
            }
            qel->waitForOutput("<a line qel never writes>", 10ms);
        }
    }
    // Every file of the rounds so far is whole or missing; no temporary file is left.
    void expectWholeOrMissing(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            const fs::path file = folder.root / ("PC_CARD/K" + std::to_string(round) + ".EXP");
            if (!fs::exists(file)) continue;
            ++stored;
            EXPECT_TRUE(testing_support::readFile(file) == contentOf(round)) << file << " is torn, " << fs::file_size(file) << " bytes";
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder.root / "PC_CARD")) {
            EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
        }
    }

    testing_support::TemporaryDataRoot folder;
    const fs::path registryFile = folder.root / "registry";
    std::unique_ptr<spd_testing::SpdClient> tool;
    std::unique_ptr<testing_support::QelProcess> qel;
    int stored = 0;
};

TEST_F(QelStoreKillTest, AStoreCutShortLeavesTheWholeFileOrNone)
{
    // A whole store is timed first: on a fast host it takes a few milliseconds, so every other
    // kill falls within that time, and the rest anywhere in the next 400 ms.
    ASSERT_NO_FATAL_FAILURE(start());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(tool->sendMessage(kStoreContext, storeRequest(kRounds + 1)));
    for (auto reply = tool->readMessage(60s); reply && reply->first != kStoreContext;) reply = tool->readMessage(60s);
    const auto storeTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
    qel->signal(SIGKILL);
    qel->waitForExit(30s);
    tool->close();
    std::mt19937 random(63);
    std::uniform_int_distribution<std::int64_t> early(0, std::max<std::int64_t>(storeTime.count(), 1000));
    std::uniform_int_distribution<std::int64_t> late(0, 400000);
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_NO_FATAL_FAILURE(start());
        stored = 0;
        expectWholeOrMissing(round);
        const std::string frame = storeRequest(round);
        std::thread sender([&] { tool->sendMessage(kStoreContext, frame); });
        std::this_thread::sleep_for(std::chrono::microseconds(round % 2 == 0 ? early(random) : late(random)));
        qel->signal(SIGKILL);
        qel->waitForExit(30s);
        // The killed peer's reset ends the send; the socket is closed once nothing uses it.
        sender.join();
        tool->close();
    }
    ASSERT_NO_FATAL_FAILURE(start());
    stored = 0;
    expectWholeOrMissing(kRounds);
    RecordProperty("stored", stored);
    std::cout << stored << " of " << kRounds << " stores were complete when qel was killed; a whole store took " << storeTime.count() << " us\n";
    EXPECT_LT(stored, kRounds) << "no kill came before the end of a store";
    // A store that was answered is there after a kill right behind the answer.
    ASSERT_TRUE(tool->sendMessage(kStoreContext, storeRequest(kRounds)));
    auto reply = tool->readMessage(60s);
    while (reply && reply->first != kStoreContext) reply = tool->readMessage(60s);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->second.find("true"), std::string::npos);
    qel->signal(SIGKILL);
    qel->waitForExit(30s);
    tool->close();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(testing_support::readFile(folder.root / ("PC_CARD/K" + std::to_string(kRounds) + ".EXP")), contentOf(kRounds));
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0);
}

}  // namespace

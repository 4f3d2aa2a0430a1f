// The running program: a PC tool's script changes a setting (parameter 284, the first line of
// the dealer data in the machine controller's set "MAC"); the display's auto save stores it a
// second later into "UserSettings.oba", and the next start of the program on the same data has
// it although the first one was killed.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::int32_t kDealer = 284;  // QEL_DEALER_DATA_1

// Whether the stored archive holds the text.
bool stores(const fs::path& archive, const std::string& text)
{
    return fs::exists(archive) && testing_support::readFile(archive).find(text) != std::string::npos;
}

// Waits until the archive holds the text.
bool storedWithin(const fs::path& archive, const std::string& text, std::chrono::milliseconds limit)
{
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (stores(archive, text)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return stores(archive, text);
}

class QelAutoSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    }
    // A script that asks for the dealer text.
    bool change(spd_testing::SpdClient& tool, const std::string& value)
    {
        using namespace command_testing;
        const std::string command =
            script({element("CCmdPARChangeParameter", attribute("ParamName", text("QEL_DEALER_DATA_1")) +
                                                          "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE><VARIANT_VALUE>\"" +
                                                          value + "\"</VARIANT_VALUE></ParamValue>")});
        return tool.sendMessage(2, spd_testing::scriptRequest(command)) && spd_testing::announcedValue(tool, kDealer) == value;
    }
    // Starts the program and connects the tool listening to parameter 284.
    bool start(spd_testing::SpdClient& tool)
    {
        qel.emplace(std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string()},
                    std::map<std::string, std::string>{});
        if (!tool.connectWithin(port, 60s) || !tool.awaitAnnounced({1}, false, 60s) || !qel->waitForOutput("qel is up", 60s)) {
            return false;
        }
        return tool.sendMessage(1, spd_testing::parameterRequest(1, kDealer, 0));
    }
    void stop()
    {
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
        qel.reset();
    }
    // Ends the program without its shut-down, which saves what is unsaved.
    void kill()
    {
        qel->signal(SIGKILL);
        qel->waitForExit(20s);
        qel.reset();
    }

    testing_support::TemporaryDataRoot folder;
    fs::path registryFile = folder.root / "registry";
    fs::path archive = folder.root / "UserSettings.oba";
    std::uint16_t port = 0;
    std::optional<testing_support::QelProcess> qel;
};

}  // namespace

TEST_F(QelAutoSaveTest, AChangedSettingIsStoredASecondLaterAndKeptForTheNextStart)
{
    {
        spd_testing::SpdClient tool;
        ASSERT_TRUE(start(tool)) << qel->output();
        // The dealer line is there from the start, shipped empty.
        EXPECT_EQ(spd_testing::announcedValue(tool, kDealer), "") << qel->output();
        // A first change, stored by whatever saves while the machine settles into its mode.
        ASSERT_TRUE(change(tool, "Halvorn Service")) << qel->output();
        ASSERT_TRUE(storedWithin(archive, "Halvorn Service", 10s)) << qel->output();

        ASSERT_TRUE(change(tool, "Qel Service Team")) << qel->output();
        // The save waits for a quiet second.
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(stores(archive, "Qel Service Team")) << "stored before the second was over";
        EXPECT_TRUE(storedWithin(archive, "Qel Service Team", 10s)) << qel->output();
        kill();
    }
    spd_testing::SpdClient again;
    ASSERT_TRUE(start(again)) << qel->output();
    EXPECT_EQ(spd_testing::announcedValue(again, kDealer), "Qel Service Team") << qel->output();
    stop();
}

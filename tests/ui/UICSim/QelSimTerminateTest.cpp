// The simulator's terminate action in the running program: the program runs in a child process
// of this test binary; as soon as a changed setting (parameter 284, the first line of the
// dealer data) is announced, its window thread runs the terminate action. The program then ends
// with exit code 0 through its orderly end, which stores the setting the auto save had not yet
// stored; a restart of qel on the same data has it and finds the EEPROM image sound.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/ProgramEntry.h"
#include "emulator/PFE/CAccessoryOutputPoint.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "ui/UICSim/CUISimActions.h"
#include "ui/UUII/CUUIWinThread.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTerminateDataVariable = "QEL_SIM_TERMINATE_DATA";
constexpr std::int32_t kDealerText = 284;  // QEL_DEALER_DATA_1
constexpr const char* kEndingText = "Ended by the simulator";

// On the window thread: asks for the setting and, once it is announced, runs the action.
class TerminateOnAnnouncement : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    TerminateOnAnnouncement()
    {
        subscribe(kDealerText, true);
        change();
    }
    // Sent again while the program is still starting: a parameter set loaded after the first
    // change may have put the stored text back.
    void change()
    {
        if (terminated) return;
        send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kDealerText, new PARI::CVariant(std::string(kEndingText)))));
    }
    void receive(const PARI::CMsgPARParameterChanged& message) override
    {
        const PARI::CVariant* value = message.getParameter()->getValue(PARI::CParameter::Temp, true);
        if (terminated || value == nullptr || value->getString() != kEndingText) return;
        terminated = true;
        MMU::CRcPtr<UICSim::CUISimActionTerminate> action(new UICSim::CUISimActionTerminate);
        action->execute(nullptr);
    }
    std::atomic<bool> terminated{false};
};

// Polls the condition for up to the limit.
template <class Condition>
bool holdsWithin(Condition condition, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string subscription(std::int32_t id)
{
    const std::int32_t fields[3] = {1, id, 0};
    return std::string(reinterpret_cast<const char*>(fields), sizeof fields);
}

}  // namespace

TEST(QelSimTerminateChildProcess, RunsTheProgramUntilTheTerminateActionEndsIt)
{
    const char* data = std::getenv(kTerminateDataVariable);
    if (data == nullptr) GTEST_SKIP() << "run by QelSimTerminateTest";
    std::atomic<int> result{-1};
    std::thread program([&] {
        const char* arguments[] = {"qel", "--headless", "--data", data, "--trace", "SYM=4,UICSim=4"};
        result = MAIN::programMain(6, arguments, nullptr);
    });
    ASSERT_TRUE(holdsWithin(
        [] {
            std::int32_t runMode = 0, subMode = 0;
            MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
            return runMode != MACI::CMsgMACSystemModeChanged::kNoRunMode && UUII::CUUIWinThread::findInstance() != nullptr;
        },
        60s));
    std::atomic<TerminateOnAnnouncement*> watch{nullptr};
    ASSERT_TRUE(UUII::CUUIWinThread::findInstance()->post([&watch] { watch = new TerminateOnAnnouncement; }));
    bool terminated = false;
    for (int attempt = 0; attempt < 12 && !terminated; ++attempt) {
        terminated = holdsWithin([&] { return watch.load() != nullptr && watch.load()->terminated; }, 5s);
        UUII::CUUIWinThread* window = UUII::CUUIWinThread::findInstance();
        if (!terminated && window != nullptr && watch.load() != nullptr) window->post([&watch] { watch.load()->change(); });
    }
    // Gone with the window thread's work, while that thread still runs.
    std::atomic<bool> deleted{false};
    if (UUII::CUUIWinThread* window = UUII::CUUIWinThread::findInstance()) {
        if (window->post([&] {
                delete watch.load();
                deleted = true;
            })) {
            holdsWithin([&] { return deleted.load(); }, 10s);
        }
    }
    program.join();
    std::printf("terminated by the action: %d, program result %d\n", terminated ? 1 : 0, result.load());
    std::fflush(stdout);
}

TEST(QelSimTerminateTest, TheActionEndsTheProgramInOrderAndARestartFindsSettingsAndEeprom)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registry = folder.base / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registry).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    ASSERT_TRUE(host::Registry(registry).writeValue32(PFE::CAccessoryOutputPoint::settingsKey, "Port", spd_testing::freePort()));

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    {
        testing_support::QelProcess child({"--gtest_filter=QelSimTerminateChildProcess.*"},
                                          {{kTerminateDataVariable, folder.root.string()},
                                           {"QEL_REGISTRY", registry.string()},
                                           {"HOME", folder.base.string()}},
                                          {self});
        EXPECT_TRUE(child.waitForOutput("terminated by the action: 1, program result 0", 120s)) << child.output() << child.errors();
        EXPECT_EQ(child.waitForExit(60s), 0) << child.output() << child.errors();
        EXPECT_NE(child.output().find("Terminate requested by the simulator"), std::string::npos) << child.output();
        EXPECT_NE(child.output().find("*********** Bye ************"), std::string::npos) << "the system's own end ran";
    }
    const std::string settings = testing_support::readFile(folder.root / "UserSettings.oba");
    EXPECT_NE(settings.find(kEndingText), std::string::npos) << "the orderly end stored the setting";
    const std::string eeprom = testing_support::readFile(folder.root / "EEPROM");
    EXPECT_EQ(eeprom.size(), 4096u);
    EXPECT_EQ(eeprom.rfind("HALVORN", 0), 0u);

    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registry.string()},
                                    {{"HOME", folder.base.string()}});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, 60s)) << qel.output() << qel.errors();
    ASSERT_TRUE(tool.awaitAnnounced({1}, false, 60s)) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("qel is up", 60s)) << qel.output();
    ASSERT_TRUE(tool.sendMessage(1, subscription(kDealerText)));
    EXPECT_EQ(spd_testing::announcedValue(tool, kDealerText), std::optional<std::string>(kEndingText)) << qel.output();
    EXPECT_EQ(qel.output().find("CEepromDevice"), std::string::npos) << "the image reads back sound: " << qel.output();
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(30s), 0) << qel.output() << qel.errors();
}

// The program entry: its command line, the console setting in the registry, the per-user data
// folder, a failing framework initialisation, and the real qel binary started and stopped by
// signals.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/CConsoleTraceController.h"
#include "app/CDataFolder.h"
#include "app/CDataFolderLock.h"
#include "app/CStartFailureWindow.h"
#include "app/ProgramEntry.h"
#include "app/CProgramOptions.h"
#include "app/DisplayItems.h"
#include "app/RunSystem.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/TCSI/ITraceController.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "platform/Registry.h"
#include "emulator/PFE/CAccessoryOutputPoint.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "support/FreePorts.h"
#include "support/QelProcess.h"
#include "support/ScopedOSService.h"
#include "support/StartupObjects.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using testing_support::TemporaryFolder;

using testing_support::QelProcess;

}  // namespace

TEST(CProgramOptionsTest, CommandLines)
{
    const struct {
        std::vector<const char*> args;
        bool accepted;
    } cases[] = {
        {{}, true},
        {{"--headless"}, true},
        {{"--data", "/tmp/x", "--registry", "/tmp/r", "--trace", "SYM=4,TCS=0"}, true},
        {{"--help"}, true},
        {{"--data"}, false},
        {{"--data", ""}, false},
        {{"--trace", "SYM"}, false},
        {{"--trace", "SYM=5"}, false},
        {{"--trace", "=4"}, false},
        {{"--trace", "SYM=4,"}, true},
        {{"--trace", "SYM=x"}, false},
        {{"--window"}, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"qel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        MAIN::CProgramOptions options;
        std::string error;
        EXPECT_EQ(options.parse(static_cast<int>(argv.size()), argv.data(), error), c.accepted)
            << (c.args.empty() ? "" : c.args[0]) << " " << error;
        EXPECT_EQ(error.empty(), c.accepted);
    }
    const char* argv[] = {"qel", "--data", "/srv/data", "--headless", "--trace", "SYM=4,TCS=1"};
    MAIN::CProgramOptions options;
    std::string error;
    ASSERT_TRUE(options.parse(6, argv, error));
    EXPECT_EQ(options.dataFolder, fs::path("/srv/data"));
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.traceLevels, (std::vector<std::pair<std::string, std::int32_t>>{{"SYM", 4}, {"TCS", 1}}));
    // Relative paths are taken from the folder qel starts in (its file access later works from
    // the data folder, where a relative registry file would be another one).
    const char* relative[] = {"qel", "--data", "here/data", "--registry", "./here/registry"};
    MAIN::CProgramOptions fromHere;
    ASSERT_TRUE(fromHere.parse(5, relative, error));
    EXPECT_EQ(fromHere.dataFolder, fs::current_path() / "here" / "data");
    EXPECT_EQ(fromHere.registryFile, fs::current_path() / "here" / "registry");
}

// What a new user looks for in --help: where PC tools connect and how that is changed, the
// accessory's port that a second qel must move too, where the registry file is, and what the
// exit codes mean.
TEST(CProgramOptionsTest, TheHelpNamesThePortSettingTheRegistryFileAndTheExitCodes)
{
    const std::string usage = MAIN::CProgramOptions::usage();
    for (const char* part : {"127.0.0.1:58099", "[Software\\Halvorn\\Qel\\UCSWin32]", "\"Port\"=dword:", "$QEL_REGISTRY",
                             "127.0.0.1:58100", "[Software\\Halvorn\\Qel\\PFE\\Accessory]",
                             "$XDG_CONFIG_HOME/qel/registry", "~/.config/qel/registry", "Exit codes: 0", "2 for a bad command line",
                             "3 after a fatal error", "4 for a data folder in use", "75 when a software update"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

TEST(DisplayItemsTest, TheSettingIsCreatedAsZeroAndReadAsNonZero)
{
    TemporaryFolder folder{"qel-entry"};
    const fs::path file = folder.path() / "registry";
    const fs::path before = host::currentUserRegistry().file();
    host::setRegistryFile(file);
    EXPECT_FALSE(MAIN::readDisplayItemsSetting());
    host::Registry registry(file);
    EXPECT_EQ(registry.readValue32(MAIN::displayItemsKey, MAIN::displayItemsValue), 0u);
    for (const std::uint32_t value : {1u, 7u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(registry.writeValue32(MAIN::displayItemsKey, MAIN::displayItemsValue, value));
        EXPECT_TRUE(MAIN::readDisplayItemsSetting()) << value;
    }
    // A key that cannot be opened leaves the setting off.
    std::ofstream(folder.path() / "plain") << "x";
    host::setRegistryFile(folder.path() / "plain" / "registry");
    EXPECT_FALSE(MAIN::readDisplayItemsSetting());
    host::setRegistryFile(before);
}

TEST(CDataFolderTest, TheCopyIsMadeOnceAndCompletedWithoutReplacingTheUsersFiles)
{
    TemporaryFolder folder{"qel-entry"};
    const fs::path shipped = folder.path() / "shipped";
    const fs::path copy = folder.path() / "user" / "data";
    fs::create_directories(shipped / "THM");
    std::ofstream(shipped / "ThreadOwnerData.xml") << "shipped";
    std::ofstream(shipped / "THM" / "nested.xml") << "nested";
    std::string error;
    ASSERT_TRUE(MAIN::CDataFolder::prepareCopy(shipped, copy, error)) << error;
    EXPECT_EQ(readText(copy / "ThreadOwnerData.xml"), "shipped");
    EXPECT_EQ(readText(copy / "THM" / "nested.xml"), "nested");

    // The user's changes stay; a file shipped later is added.
    std::ofstream(copy / "ThreadOwnerData.xml") << "changed";
    std::ofstream(shipped / "added.xml") << "added";
    ASSERT_TRUE(MAIN::CDataFolder::prepareCopy(shipped, copy, error)) << error;
    EXPECT_EQ(readText(copy / "ThreadOwnerData.xml"), "changed");
    EXPECT_EQ(readText(copy / "added.xml"), "added");
    EXPECT_EQ(readText(shipped / "ThreadOwnerData.xml"), "shipped");

    // A shipped file that changed replaces a copy the user left alone, and only that.
    std::ofstream(shipped / "THM" / "nested.xml") << "nested 2";
    std::ofstream(shipped / "ThreadOwnerData.xml") << "shipped 2";
    ASSERT_TRUE(MAIN::CDataFolder::prepareCopy(shipped, copy, error)) << error;
    EXPECT_EQ(readText(copy / "THM" / "nested.xml"), "nested 2");
    EXPECT_EQ(readText(copy / "ThreadOwnerData.xml"), "changed");
    EXPECT_TRUE(fs::exists(MAIN::CDataFolder::shippedList(copy)));
    EXPECT_FALSE(fs::exists(copy / MAIN::CDataFolder::shippedList(copy).filename()));

    // No shipped folder: an empty copy. A copy that cannot be made: the reason.
    ASSERT_TRUE(MAIN::CDataFolder::prepareCopy(folder.path() / "none", folder.path() / "empty", error));
    EXPECT_TRUE(fs::is_empty(folder.path() / "empty"));
    std::ofstream(folder.path() / "plain") << "x";
    EXPECT_FALSE(MAIN::CDataFolder::prepareCopy(shipped, folder.path() / "plain" / "data", error));
    EXPECT_FALSE(error.empty());
}

TEST(RunSystemTest, AFailingFrameworkInitialisationReturnsOneWithNothingCreated)
{
    MAIN::CSystemSettings settings;
    settings.dataFolder = fs::temp_directory_path();
    settings.initFramework = [](std::uint32_t, std::int32_t, bool) { return false; };
    EXPECT_EQ(MAIN::runSystem(settings), 1);
    EXPECT_EQ(TCSI::getTraceController(), nullptr);
    EXPECT_EQ(FSAI::IAbstractFactory::getInstance(), nullptr);
    EXPECT_DEATH(OSSI::IOSServiceMGR::getInstance(), "");
}

class QelProgramTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::copyStartupObjects(data.path()); }
    std::map<std::string, std::string> environment()
    {
        return {{"HOME", home.path().string()}, {"QEL_REGISTRY", (home.path() / "registry").string()}};
    }
    std::vector<std::string> arguments() { return {"--headless", "--data", data.path().string(), "--trace", "SYM=4"}; }

    TemporaryFolder home{"qel-entry"};
    TemporaryFolder data{"qel-entry"};
};

TEST_F(QelProgramTest, ASignalEndsQelCleanlyWithByeAndExitCodeZero)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QelProcess qel(arguments(), environment());
        ASSERT_TRUE(qel.waitForOutput("+++++++ Starting Application +++++++")) << qel.output() << qel.errors();
        ASSERT_TRUE(qel.waitForOutput("**** Initialization done ***")) << qel.output();
        const auto sent = Clock::now();
        qel.signal(signal);
        const std::optional<int> code = qel.waitForExit(10s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0) << qel.errors();
        EXPECT_LT(took, 2s);
        const std::string& out = qel.output();
        const std::size_t banner = out.find("SYM/Warning/Master> +++++++ SimulatorHalvornZorva_V34.51.41 Rev: 16517 Mar 11 2015 15:42:16 +++++++");
        const std::size_t bye = out.find("SYM/Info/Master> *********** Bye ************");
        ASSERT_NE(banner, std::string::npos) << out;
        ASSERT_NE(bye, std::string::npos) << out;
        EXPECT_LT(banner, bye);
        // The bus manager (#6) is created before the listener (#8) and terminated after it.
        const std::size_t listenerEnd = out.find("SYM/Info/Slave> PFE->doTerminate()");
        const std::size_t busEnd = out.find("SYM/Info/Slave> MSB->doTerminate()");
        ASSERT_NE(listenerEnd, std::string::npos);
        ASSERT_NE(busEnd, std::string::npos);
        EXPECT_LT(listenerEnd, busEnd);
        EXPECT_TRUE(qel.errors().empty()) << qel.errors();
    }
    host::Registry registry(home.path() / "registry");
    EXPECT_EQ(registry.readValue32(MAIN::displayItemsKey, MAIN::displayItemsValue), 0u);
}

TEST_F(QelProgramTest, ASignalWhileTheSystemBootsStillEndsCleanly)
{
    QelProcess qel(arguments(), environment());
    // The system manager has just taken the first registration.
    ASSERT_TRUE(qel.waitForOutput("  SubSystem: 'PFE'")) << qel.errors();
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(10s), 0) << qel.errors();
    EXPECT_NE(qel.output().find("*********** Bye ************"), std::string::npos) << qel.output();
}

TEST_F(QelProgramTest, WithoutADataFolderQelRunsOnAPerUserCopyOfTheShippedData)
{
    QelProcess qel({"--headless", "--trace", "PDOKZ2=4"}, environment());
    ASSERT_TRUE(qel.waitForOutput("+++++++ Starting Application +++++++")) << qel.errors();
    // The start-up script of the shipped archive arms the power-down steps.
    ASSERT_TRUE(qel.waitForOutput("PDOKZ2/Info/Default> registerPowerDown() with power down priority: 10")) << qel.output();
    qel.signal(SIGTERM);
    ASSERT_EQ(qel.waitForExit(10s), 0);
    EXPECT_NE(qel.output().find("PDOKZ2/Info/Default> unregisterPowerDown()"), std::string::npos);
    const fs::path copy = home.path() / ".local" / "share" / "qel" / "data";
    const fs::path shipped = fs::path(QEL_SOURCE_DIR) / "data";
    EXPECT_EQ(readText(copy / "ThreadOwnerData.xml"), readText(shipped / "ThreadOwnerData.xml"));
    EXPECT_EQ(readText(copy / "startupscripts.zip"), readText(fs::path(QEL_SHIPPED_DATA_DIR) / "startupscripts.zip"));
    // Without SYM in --trace its Info lines stay off; the banner is a warning.
    EXPECT_EQ(qel.output().find("Bye"), std::string::npos);
    EXPECT_TRUE(qel.errors().empty()) << qel.errors();
}

TEST_F(QelProgramTest, ABadCommandLineOrDataFolderEndsWithTheReason)
{
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"--window"}, "unknown option '--window'"},
        {{"--data", (data.path() / "missing").string()}, "does not exist"},
        {{"--trace", "SYM=9"}, "--trace takes"},
        // A registry file in a folder that is not there: the folder is not made either.
        {{"--registry", (home.path() / "missing" / "registry").string()},
         "its folder " + (home.path() / "missing").string() + " does not exist"},
    };
    for (const auto& c : cases) {
        QelProcess qel(c.args, environment());
        EXPECT_EQ(qel.waitForExit(10s), 2);
        EXPECT_NE(qel.errors().find(c.reason), std::string::npos) << qel.errors();
    }
    EXPECT_FALSE(std::filesystem::exists(home.path() / "missing"));
}

// A folder given as --data that holds no machine data is refused in one line that says what
// it lacks and how to start from the shipped data, and nothing is written into it; a file is
// not a folder.
TEST_F(QelProgramTest, ADataFolderWithoutMachineDataIsRefusedInOneLineAndLeftAsItWas)
{
    const fs::path empty = home.path() / "empty";
    const fs::path file = home.path() / "a-file";
    fs::create_directories(empty);
    std::ofstream(file) << "not data";
    const std::string shipped = (fs::path(QEL_SHIPPED_DATA_DIR) / ".").string();
    const struct {
        fs::path folder;
        std::string line;
    } cases[] = {
        {empty, "qel: the data folder " + empty.string() + " has no ClassCatalog.oba, so it holds no machine data; to start from "
                "the shipped data: cp -r " + shipped + " " + empty.string() + " (or leave --data out to run on the per-user copy)\n"},
        {file, "qel: the data folder " + file.string() + " is not a folder; give --data a folder holding a copy of the shipped "
               "data (" + fs::path(QEL_SHIPPED_DATA_DIR).string() + ")\n"},
    };
    for (const auto& c : cases) {
        QelProcess qel({"--headless", "--data", c.folder.string()}, environment());
        EXPECT_EQ(qel.waitForExit(10s), 2);
        EXPECT_EQ(qel.errors(), c.line);
        EXPECT_EQ(qel.output(), "");
    }
    EXPECT_TRUE(fs::is_empty(empty));
    EXPECT_EQ(readText(file), "not data");
}

// One qel per data folder: a second one is refused with the first one's process id, before it
// touches the folder; once the first has ended, by a signal or killed, the folder is free.
TEST_F(QelProgramTest, ASecondQelOnTheSameDataFolderIsRefusedUntilTheFirstHasEnded)
{
    for (const int end : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(end);
        QelProcess first(arguments(), environment());
        ASSERT_TRUE(first.waitForOutput("**** Initialization done ***")) << first.output() << first.errors();
        const fs::path log = data.path() / "logData.log";
        const auto logSize = fs::exists(log) ? fs::file_size(log) : 0;
        QelProcess second(arguments(), environment());
        EXPECT_EQ(second.waitForExit(10s), MAIN::exitDataFolderInUse);
        EXPECT_NE(second.errors().find("qel: the data folder " + data.path().string() + " is in use by another qel (process " +
                                       std::to_string(first.pid()) + "): end that one first"),
                  std::string::npos)
            << second.errors();
        EXPECT_EQ(second.output(), "");
        EXPECT_EQ(fs::exists(log) ? fs::file_size(log) : 0, logSize);
        first.signal(end);
        ASSERT_TRUE(first.waitForExit(10s).has_value());
        QelProcess third(arguments(), environment());
        ASSERT_TRUE(third.waitForOutput("**** Initialization done ***")) << third.output() << third.errors();
        third.signal(SIGTERM);
        EXPECT_EQ(third.waitForExit(10s), 0);
    }
}

// A port qel needs that another program holds: no "qel is up", the port and the setting that
// moves it named, and without a window the documented exit code.
TEST_F(QelProgramTest, APortHeldByAnotherProgramIsNamedAndEndsAHeadlessQelWithItsExitCode)
{
    const struct {
        const char* key;
        const char* said;
    } ports[] = {
        {UCSWin32::CUCSWin32MGR::settingsKey, "MAIN/Error/Default> The PC link cannot open 127.0.0.1:"},
        {PFE::CAccessoryOutputPoint::settingsKey, "MAIN/Error/Default> The accessory end of uartPS2 cannot open 127.0.0.1:"},
    };
    for (const auto& held : ports) {
        SCOPED_TRACE(held.key);
        const std::uint16_t port = testing_support::freePort();
        const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(holder, 1), 0);
        fs::remove(home.path() / "registry");
        ASSERT_TRUE(host::Registry(home.path() / "registry").writeValue32(held.key, "Port", port));
        QelProcess qel(arguments(), environment());
        const std::optional<int> code = qel.waitForExit(60s);
        ::close(holder);
        ASSERT_TRUE(code.has_value()) << qel.output();
        EXPECT_EQ(*code, MAIN::exitPortUnavailable) << qel.output() << qel.errors();
        const std::string& out = qel.output();
        EXPECT_EQ(out.find("qel is up"), std::string::npos) << out;
        EXPECT_NE(out.find(std::string(held.said) + std::to_string(port)), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("under [") + held.key + "]"), std::string::npos) << out;
        EXPECT_NE(out.find("MAIN/Error/Default> qel ends with exit code 5"), std::string::npos) << out;
    }
}

// The window of a failed start keeps the console's last Error and FatalError lines, in order,
// and shows them with the advice; other lines and lines after its end are not kept.
TEST(CStartFailureWindowTest, ItShowsTheLastErrorLinesOfTheConsoleAndTheAdvice)
{
    const ScopedOSService os;
    TCSI::ITraceController* before = TCSI::getTraceController();
    TCSI::setTraceController(&MAIN::CConsoleTraceController::instance());
    TCSI::CTraceChannel channel("CSFW", TCSI::Level::Info);
    MAIN::CStartFailureWindow::listen();
    for (int i = 0; i < 20; ++i) QEL_TRACE(channel, TCSI::Level::Error, TCSI::Category::Default, "error ", i);
    QEL_TRACE(channel, TCSI::Level::Warning, TCSI::Category::Default, "a warning");
    QEL_TRACE(channel, TCSI::Level::FatalError, TCSI::Category::Default, "the end");
    MAIN::CStartFailureWindow::show("what to do");
    const std::vector<std::string> lines = MAIN::CStartFailureWindow::shownLines();
    MAIN::CStartFailureWindow::close();
    QEL_TRACE(channel, TCSI::Level::Error, TCSI::Category::Default, "after the end");
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "CSFW/Error/Default> error 9");
    EXPECT_EQ(lines[10], "CSFW/Error/Default> error 19");
    EXPECT_EQ(lines[11], "CSFW/FatalError/Default> the end");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "what to do");
    MAIN::CStartFailureWindow::listen();
    MAIN::CStartFailureWindow::show("again");
    EXPECT_EQ(MAIN::CStartFailureWindow::shownLines().front(), "") << "nothing of the earlier run is kept";
    MAIN::CStartFailureWindow::close();
    TCSI::setTraceController(before);
}

// A missing file is often told as a Warning before the Error it causes: the window keeps the
// Warnings that name a file, in their place among the Errors, and no other Warning.
TEST(CStartFailureWindowTest, ItKeepsTheWarningsThatNameAFile)
{
    const ScopedOSService os;
    TCSI::ITraceController* before = TCSI::getTraceController();
    TCSI::setTraceController(&MAIN::CConsoleTraceController::instance());
    TCSI::CTraceChannel channel("CSFW", TCSI::Level::Info);
    MAIN::CStartFailureWindow::listen();
    const char* warnings[] = {"CEepromDevice: no formatted image found, formatting it", "+++++++ Version_V34.51.41 +++++++",
                              "its import file UMS1.xml is missing", "no stored parameter set loaded"};
    for (const char* text : warnings) QEL_TRACE(channel, TCSI::Level::Warning, TCSI::Category::Default, text);
    QEL_TRACE(channel, TCSI::Level::Error, TCSI::Category::Default, "The parameter set UMS could not be loaded");
    MAIN::CStartFailureWindow::show("what to do");
    const std::vector<std::string> lines = MAIN::CStartFailureWindow::shownLines();
    MAIN::CStartFailureWindow::close();
    TCSI::setTraceController(before);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "CSFW/Warning/Default> its import file UMS1.xml is missing");
    EXPECT_EQ(lines[1], "CSFW/Error/Default> The parameter set UMS could not be loaded");
}

TEST(CDataFolderLockTest, OneHolderAtATimeAndAFolderThatCannotHoldTheLock)
{
    TemporaryFolder folder{"qel-lock"};
    std::string error;
    {
        MAIN::CDataFolderLock lock;
        ASSERT_TRUE(lock.acquire(folder.path(), error)) << error;
        MAIN::CDataFolderLock other;
        EXPECT_FALSE(other.acquire(folder.path(), error));
        EXPECT_NE(error.find("is in use by another qel (process " + std::to_string(::getpid()) + ")"), std::string::npos) << error;
        lock.release();
        EXPECT_TRUE(other.acquire(folder.path(), error)) << error;
    }
    MAIN::CDataFolderLock again;
    EXPECT_TRUE(again.acquire(folder.path(), error)) << error;
    MAIN::CDataFolderLock nowhere;
    EXPECT_FALSE(nowhere.acquire(folder.path() / "missing", error));
    EXPECT_NE(error.find("cannot make the lock file"), std::string::npos) << error;
}

// A start that fails names the file to blame. Without a window nobody would see the failed
// system: the headless program ends by itself, with exit code 3. With a window it stays until
// it is asked to end, and ends with 3 as well.
TEST_F(QelProgramTest, AFailedStartNamesItsFileAndEndsWithExitCodeThree)
{
    const struct {
        const char* what;
        const char* file;
        std::string contents;
        const char* line;
    } cases[] = {
        {"an empty condition-set file", "CCV_ConditionSets1.xml", "",
         "PLA/Error/Default> CStorageSession: CCV_ConditionSets1.xml is empty: no CCV_ConditionSets read from it"},
        {"a condition-set file cut inside its first element", "CCV_ConditionSets1.xml", "<root>\r\n<CCV_ConditionSets ID=\"1\" VER",
         "PLA/Error/Default> CStorageSession: CCV_ConditionSets1.xml does not parse: no CCV_ConditionSets read from it"},
        {"a damaged class catalogue", "ClassCatalog.oba", "<root><PLA_CClassCatalog ID=\"1\"",
         "PLA/Error/Default> CClassCatalog: cannot read ClassCatalog.oba"},
    };
    for (const auto& c : cases) {
        for (const bool headless : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (headless ? ", headless" : ", with a window"));
            const std::string kept = readText(data.path() / c.file);
            std::ofstream(data.path() / c.file, std::ios::binary | std::ios::trunc) << c.contents;
            std::vector<std::string> args = arguments();
            if (!headless) args.erase(args.begin());
            QelProcess qel(args, environment());
            ASSERT_TRUE(qel.waitForOutput("SYM/FatalError/Default> ******* Fatal Error ******** in ")) << qel.output();
            EXPECT_NE(qel.output().find(c.line), std::string::npos) << qel.output();
            if (headless) {
                EXPECT_EQ(qel.waitForExit(10s), 3) << qel.output();
                EXPECT_NE(qel.output().find("SYM/FatalError/Default> start-up failed: the system ends"), std::string::npos);
            } else {
                EXPECT_FALSE(qel.waitForExit(500ms).has_value()) << "it waits to be asked";
                qel.signal(SIGTERM);
                EXPECT_EQ(qel.waitForExit(10s), 3) << qel.output();
            }
            EXPECT_NE(qel.output().find("*********** Bye ************"), std::string::npos) << qel.output();
            EXPECT_NE(qel.errors().find("qel: the system ended after a fatal error"), std::string::npos) << qel.errors();
            std::ofstream(data.path() / c.file, std::ios::binary | std::ios::trunc) << kept;
        }
    }
}

// A thread configuration that is there but holds nothing is said; the system runs on the
// defaults and ends with 0.
TEST_F(QelProgramTest, AnEmptyThreadConfigurationIsNamedAndTheSystemRunsOnTheDefaults)
{
    std::ofstream(data.path() / "ThreadOwnerData.xml", std::ios::binary | std::ios::trunc) << "";
    QelProcess qel(arguments(), environment());
    ASSERT_TRUE(qel.waitForOutput("**** Initialization done ***")) << qel.output();
    EXPECT_NE(qel.output().find("THM/Warning/Default> ThreadOwnerData.xml is empty: every thread owner runs with its "
                                "defaults"),
              std::string::npos)
        << qel.output();
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(10s), 0) << qel.errors();
}

// The program entry: its command line, the console setting in the registry, the per-user data
// folder, a failing framework initialisation, and the real qel binary started and stopped by
// signals.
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

#include "framework/MAIN/CDataFolder.h"
#include "framework/MAIN/CProgramOptions.h"
#include "framework/MAIN/DisplayItems.h"
#include "framework/MAIN/RunSystem.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/ITraceController.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "platform/Registry.h"

// POSIX leaves this declaration to the program; the child's environment below is built from it.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer and not a constant
        // string.
        std::string pattern = (fs::temp_directory_path() / "qel-entry-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(path); }
    fs::path path;
};

// The real qel binary in a child process, with its standard output and error collected.
class QelProcess {
public:
    QelProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            // Inherited variables that the test sets itself are left out, so each name occurs
            // once: HOME from the parent is skipped and the test's HOME appended below.
            // QEL_REGISTRY and the XDG_ variables go in any case, or the settings of whoever runs
            // the tests would steer the child.
            if (environment.count(name) == 0 && name != "QEL_REGISTRY" && name.rfind("XDG_", 0) != 0) env.push_back(entry);
        }
        for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
        std::vector<std::string> args = {QEL_BINARY};
        args.insert(args.end(), arguments.begin(), arguments.end());

        int out[2];
        int err[2];
        // Close-on-exec keeps the original pipe ends out of the child. The copies that dup2 makes
        // as descriptors 1 and 2 do not inherit the flag and stay open there.
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The pointers refer to the strings in args and env, so neither vector may change until
        // the spawn is done. Both arrays end with a null pointer, as exec requires.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // EXPECT is used because an ASSERT returns from its function, which a constructor does not
        // allow.
        EXPECT_EQ(posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        // The parent then closes its write ends. While it held them, the read ends would never
        // report the end of the child's output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~QelProcess()
    {
        // A child whose end has not been collected is killed and then waited for, so a failed
        // assertion leaves neither a running process nor a zombie.
        if (!m_exitCode) {
            ::kill(m_pid, SIGKILL);
            waitForExit(10s);
        }
        ::close(m_out);
        ::close(m_err);
    }

    // Waits up to the limit for a line of standard output that contains the text.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = Clock::now() + limit;
        // The search covers everything collected so far. Text that arrived during an earlier wait
        // therefore counts at once, and text split over two reads is still found.
        while (m_stdout.find(text) == std::string::npos) {
            // A false from readSome means that time is up or the output has ended, so a child that
            // dies early need not cost the whole limit.
            if (Clock::now() > deadline || !readSome(deadline)) return m_stdout.find(text) != std::string::npos;
        }
        return true;
    }
    void signal(int number) { ::kill(m_pid, number); }
    // The exit code once the process has ended within the limit (-1 for an abnormal end).
    std::optional<int> waitForExit(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        // The code is kept once collected, because a process can be waited for only once. A later
        // call, such as a second wait by a test, goes straight to the stored value.
        while (!m_exitCode) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                // A child ended by a signal has no exit status of its own and gives -1, which no
                // test here accepts.
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (Clock::now() > deadline) return std::nullopt;
            // Reading between the checks is more than a pause: a child that fills a pipe nobody
            // empties would block in its write and never exit.
            readSome(Clock::now() + 5ms);
        }
        // The pipes can still hold output after the process has ended. This loop collects it until
        // a read brings nothing more, so the tests see the last lines too.
        while (readSome(Clock::now() + 100ms)) {
        }
        return m_exitCode;
    }
    const std::string& output() const { return m_stdout; }
    const std::string& errors() const { return m_stderr; }

private:
    // Reads what is there before the deadline; false once both pipes are closed or time is up.
    bool readSome(Clock::time_point deadline)
    {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A deadline already passed gives a negative rest, which poll would take as a wait without
        // limit; it is raised to 0, which only looks.
        if (::poll(fds, 2, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
        bool any = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable, because data may remain in the pipe after the writer
            // has gone. When none does, read returns 0 and the pipe adds nothing to the result.
            if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? m_stdout : m_stderr).append(buffer, static_cast<std::size_t>(n));
                any = true;
            }
        }
        return any;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_stdout;
    std::string m_stderr;
    // Empty until the process has been waited for; both the destructor and waitForExit go by this.
    std::optional<int> m_exitCode;
};

}  // namespace

TEST(CProgramOptionsTest, CommandLines)
{
    // The trace cases mark the bounds of the syntax: a level of 0 or 4 is taken but 5 is not, name
    // and level must both be there, and a comma may follow the last pair.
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
        // parse expects the program name first, as main receives it, so an empty case still passes
        // one argument.
        std::vector<const char*> argv = {"qel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        MAIN::CProgramOptions options;
        std::string error;
        EXPECT_EQ(options.parse(static_cast<int>(argv.size()), argv.data(), error), c.accepted)
            << (c.args.empty() ? "" : c.args[0]) << " " << error;
        // The error text is set exactly when the line is refused, so callers may go by either.
        EXPECT_EQ(error.empty(), c.accepted);
    }
    const char* argv[] = {"qel", "--data", "/srv/data", "--headless", "--trace", "SYM=4,TCS=1"};
    MAIN::CProgramOptions options;
    std::string error;
    ASSERT_TRUE(options.parse(6, argv, error));
    EXPECT_EQ(options.dataFolder, fs::path("/srv/data"));
    EXPECT_TRUE(options.headless);
    // The pairs keep the order in which the command line gives them.
    EXPECT_EQ(options.traceLevels, (std::vector<std::pair<std::string, std::int32_t>>{{"SYM", 4}, {"TCS", 1}}));
}

TEST(DisplayItemsTest, TheSettingIsCreatedAsZeroAndReadAsNonZero)
{
    TemporaryFolder folder;
    const fs::path file = folder.path / "registry";
    // The registry file is a setting of the whole process, so it is remembered here and put back
    // at the end for the tests that follow.
    const fs::path before = host::currentUserRegistry().file();
    host::setRegistryFile(file);
    EXPECT_FALSE(MAIN::readDisplayItemsSetting());
    host::Registry registry(file);
    // Reading the setting in an empty registry has created it; the value is checked in the file
    // itself and not through the function that made it.
    EXPECT_EQ(registry.readValue32(MAIN::displayItemsKey, MAIN::displayItemsValue), 0u);
    for (const std::uint32_t value : {1u, 7u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(registry.writeValue32(MAIN::displayItemsKey, MAIN::displayItemsValue, value));
        EXPECT_TRUE(MAIN::readDisplayItemsSetting()) << value;
    }
    // A key that cannot be opened leaves the setting off.
    std::ofstream(folder.path / "plain") << "x";
    // A path that runs through an ordinary file can be neither opened nor created, whatever the
    // rights of the user.
    host::setRegistryFile(folder.path / "plain" / "registry");
    EXPECT_FALSE(MAIN::readDisplayItemsSetting());
    host::setRegistryFile(before);
}

TEST(CDataFolderTest, TheCopyIsMadeOnceAndCompletedWithoutReplacingFiles)
{
    TemporaryFolder folder;
    const fs::path shipped = folder.path / "shipped";
    const fs::path copy = folder.path / "user" / "data";
    fs::create_directories(shipped / "THM");
    // Each temporary stream closes at the end of its statement, so the text is on disk before the
    // copy is made.
    std::ofstream(shipped / "ThreadOwnerData.xml") << "shipped";
    std::ofstream(shipped / "THM" / "nested.xml") << "nested";
    std::string error;
    // Neither the copy nor the folder above it exists yet, so prepareCopy has to make both, nested
    // folders included.
    ASSERT_TRUE(MAIN::CDataFolder::prepareCopy(shipped, copy, error)) << error;
    EXPECT_EQ(readText(copy / "ThreadOwnerData.xml"), "shipped");
    EXPECT_EQ(readText(copy / "THM" / "nested.xml"), "nested");

    // The user's changes stay; a file shipped later is added.
    std::ofstream(copy / "ThreadOwnerData.xml") << "changed";
    std::ofstream(shipped / "added.xml") << "added";
    ASSERT_TRUE(MAIN::CDataFolder::prepareCopy(shipped, copy, error)) << error;
    EXPECT_EQ(readText(copy / "ThreadOwnerData.xml"), "changed");
    EXPECT_EQ(readText(copy / "added.xml"), "added");
    // The copy must consist of files of its own: with links, the change made above would show up
    // in the shipped file.
    EXPECT_EQ(readText(shipped / "ThreadOwnerData.xml"), "shipped");

    // No shipped folder: an empty copy. A copy that cannot be made: the reason.
    ASSERT_TRUE(MAIN::CDataFolder::prepareCopy(folder.path / "none", folder.path / "empty", error));
    EXPECT_TRUE(fs::is_empty(folder.path / "empty"));
    std::ofstream(folder.path / "plain") << "x";
    EXPECT_FALSE(MAIN::CDataFolder::prepareCopy(shipped, folder.path / "plain" / "data", error));
    EXPECT_FALSE(error.empty());
}

TEST(RunSystemTest, AFailingFrameworkInitialisationReturnsOneWithNothingCreated)
{
    MAIN::CSystemSettings settings;
    settings.dataFolder = fs::temp_directory_path();
    // The initialisation is a replaceable function in the settings, which lets the test make it
    // fail without disturbing the real framework.
    settings.initFramework = [](std::uint32_t, std::int32_t, bool) { return false; };
    EXPECT_EQ(MAIN::runSystem(settings), 1);
    EXPECT_EQ(TCSI::getTraceController(), nullptr);
    EXPECT_EQ(FSAI::IAbstractFactory::getInstance(), nullptr);
    // Asking for the service manager before one exists ends the process, so the call runs in a
    // child process that gtest expects to die. The empty pattern accepts whatever message it
    // leaves.
    EXPECT_DEATH(OSSI::IOSServiceMGR::getInstance(), "");
}

class QelProgramTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> environment()
    {
        // Home and registry lie in a temporary folder, so the child touches no file of the user
        // who runs the tests. The folders belong to the fixture and outlast every QelProcess,
        // which is a local of the test body.
        return {{"HOME", home.path.string()}, {"QEL_REGISTRY", (home.path / "registry").string()}};
    }
    std::vector<std::string> arguments() { return {"--headless", "--data", data.path.string(), "--trace", "SYM=4"}; }

    TemporaryFolder home;
    TemporaryFolder data;
};

TEST_F(QelProgramTest, ASignalEndsQelCleanlyWithByeAndExitCodeZero)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QelProcess qel(arguments(), environment());
        ASSERT_TRUE(qel.waitForOutput("+++++++ Starting Application +++++++")) << qel.output() << qel.errors();
        // The signal goes out only after both lines have appeared, so this test covers a system
        // that is fully up; the next one interrupts the boot.
        ASSERT_TRUE(qel.waitForOutput("**** Initialization done ***")) << qel.output();
        const auto sent = Clock::now();
        qel.signal(signal);
        // On time-out this is empty, which is told apart from a wrong exit code by the assertion
        // before the value is read.
        const std::optional<int> code = qel.waitForExit(10s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0) << qel.errors();
        EXPECT_LT(took, 2s);
        const std::string& out = qel.output();
        // Waiting for the exit has also drained the pipes, so the positions are sought in the
        // complete output and their order can be compared.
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
    // Both runs shared this registry file. The setting they left is zero, the value it is created
    // with.
    host::Registry registry(home.path / "registry");
    EXPECT_EQ(registry.readValue32(MAIN::displayItemsKey, MAIN::displayItemsValue), 0u);
}

TEST_F(QelProgramTest, ASignalWhileTheSystemBootsStillEndsCleanly)
{
    QelProcess qel(arguments(), environment());
    // The system manager has just taken the first registration.
    ASSERT_TRUE(qel.waitForOutput("  SubSystem: 'PFE'")) << qel.errors();
    qel.signal(SIGTERM);
    // An empty optional is unequal to 0, so a time-out fails here just as a wrong code does.
    EXPECT_EQ(qel.waitForExit(10s), 0) << qel.errors();
    EXPECT_NE(qel.output().find("*********** Bye ************"), std::string::npos) << qel.output();
}

TEST_F(QelProgramTest, WithoutADataFolderQelRunsOnAPerUserCopyOfTheShippedData)
{
    QelProcess qel({"--headless"}, environment());
    ASSERT_TRUE(qel.waitForOutput("+++++++ Starting Application +++++++")) << qel.errors();
    qel.signal(SIGTERM);
    ASSERT_EQ(qel.waitForExit(10s), 0);
    // With HOME redirected and the XDG_ variables removed by QelProcess, the per-user data folder
    // falls back to .local/share below the temporary home.
    const fs::path copy = home.path / ".local" / "share" / "qel" / "data";
    const fs::path shipped = fs::path(QEL_SOURCE_DIR) / "data";
    EXPECT_EQ(readText(copy / "ThreadOwnerData.xml"), readText(shipped / "ThreadOwnerData.xml"));
    // Without --trace the Info lines stay off; the banner is a warning.
    EXPECT_EQ(qel.output().find("Bye"), std::string::npos);
}

TEST_F(QelProgramTest, ABadCommandLineOrDataFolderEndsWithTheReason)
{
    // These runs end by themselves without a signal. Their code is 2, distinct from the 1 for a
    // framework that fails to initialise, and only a part of the message is compared.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--window"}, "unknown option '--window'"},
        {{"--data", (data.path / "missing").string()}, "does not exist"},
        {{"--trace", "SYM=9"}, "--trace takes"},
    };
    for (const auto& c : cases) {
        QelProcess qel(c.args, environment());
        EXPECT_EQ(qel.waitForExit(10s), 2);
        EXPECT_NE(qel.errors().find(c.reason), std::string::npos) << qel.errors();
    }
}

// The real qel binary in a child process for the tests of the running program.
#pragma once

#include "support/BuildPaths.h"
#include "support/FreePorts.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/PFE/CAccessoryOutputPoint.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"

extern char** environ;

namespace testing_support {

// The real qel binary (or another command that runs it) in a child process, with its standard
// output and error collected by a reader thread all the time, so that a child that traces a
// lot never blocks on a full pipe; killed when still running at the end.
class QelProcess {
public:
    QelProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
               const std::vector<std::string>& command = {QEL_BINARY})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (environment.count(name) == 0 && name != "QEL_REGISTRY" && name.rfind("XDG_", 0) != 0) env.push_back(entry);
        }
        for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
        // The leak check of a sanitizer build leaves out the leaks inside system libraries that
        // no test can mend, unless the caller chose options of its own.
        if (std::none_of(env.begin(), env.end(), [](const std::string& e) { return e.rfind("LSAN_OPTIONS=", 0) == 0; })) {
            env.push_back("LSAN_OPTIONS=suppressions=" + (std::filesystem::path(QEL_SOURCE_DIR) / "tests/support/lsan-suppressions.txt").string());
        }
        if (startsQel(command)) givePortsOfItsOwn(arguments, environment);
        std::vector<std::string> args = command;
        args.insert(args.end(), arguments.begin(), arguments.end());

        int out[2];
        int err[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        // Room for the traces of a whole test: the child blocks on a full pipe while the test
        // waits for something else than its output.
        ::fcntl(out[1], F_SETPIPE_SZ, 1 << 20);
        ::fcntl(err[1], F_SETPIPE_SZ, 1 << 20);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        m_reader = std::thread([this] { readAll(); });
    }
    ~QelProcess()
    {
        // A pid of -1 would signal every process of the user.
        if (!m_exitCode && m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitForExit(std::chrono::seconds(10));
        }
        m_stop = true;
        m_reader.join();
        ::close(m_out);
        ::close(m_err);
    }

    // Waits up to the limit for a line of standard output that contains the text.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, limit, [&] { return m_stdout.find(text) != std::string::npos; });
    }
    void signal(int number)
    {
        if (m_pid > 0) ::kill(m_pid, number);
    }
    pid_t pid() const { return m_pid; }
    // The exit code once the process has ended within the limit (-1 for an abnormal end).
    std::optional<int> waitForExit(std::chrono::milliseconds limit)
    {
        if (m_pid <= 0) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!m_exitCode) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // What the child wrote last: all of it lies in the pipes once it has ended, so it is
        // read until both are closed or empty (a descendant may hold them open), however late
        // a loaded host runs the reader.
        std::unique_lock lock(m_mutex);
        while (!m_closed && unread() > 0) m_arrived.wait_for(lock, std::chrono::milliseconds(100));
        return m_exitCode;
    }
    std::string output() const
    {
        std::lock_guard lock(m_mutex);
        return m_stdout;
    }
    std::string errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_stderr;
    }

private:
    static bool startsQel(const std::vector<std::string>& command)
    {
        const std::string& program = command.back();
        return program == QEL_BINARY || program.ends_with("scripts/run");
    }
    // The registry store the child reads, as qel chooses it: --registry, else QEL_REGISTRY,
    // else $XDG_CONFIG_HOME/qel/registry, else ~/.config/qel/registry. Empty when it would be
    // the store of the user who runs the tests.
    static std::filesystem::path registryOf(const std::vector<std::string>& arguments,
                                            const std::map<std::string, std::string>& environment)
    {
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == "--registry") return arguments[i + 1];
        }
        if (const auto found = environment.find("QEL_REGISTRY"); found != environment.end()) return found->second;
        if (const auto found = environment.find("XDG_CONFIG_HOME"); found != environment.end()) {
            return std::filesystem::path(found->second) / "qel" / "registry";
        }
        if (const auto found = environment.find("HOME"); found != environment.end()) {
            return std::filesystem::path(found->second) / ".config" / "qel" / "registry";
        }
        return {};
    }
    // Every qel a test starts listens on ports of its own, so that tests running side by side
    // and a user's qel on the same machine never meet: where its registry store names no port
    // for the PC link or the accessory end, a free one is written into it first.
    static void givePortsOfItsOwn(const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& environment)
    {
        const std::filesystem::path file = registryOf(arguments, environment);
        if (file.empty()) {
            ADD_FAILURE() << "a test's qel needs a registry store of its own (--registry, QEL_REGISTRY or HOME)";
            return;
        }
        // qel refuses a --registry file in a folder that is not there before it listens: the
        // folder is left missing.
        const bool given = std::find(arguments.begin(), arguments.end(), "--registry") != arguments.end();
        if (given && !std::filesystem::is_directory(file.parent_path())) return;
        host::Registry registry(file);
        for (const char* key : {UCSWin32::CUCSWin32MGR::settingsKey, PFE::CAccessoryOutputPoint::settingsKey}) {
            if (registry.readValue32(key, "Port")) continue;
            const std::uint16_t port = freePort();
            EXPECT_NE(port, 0) << "no free port";
            EXPECT_TRUE(registry.writeValue32(key, "Port", port)) << file;
        }
    }

    // The bytes in both pipes that the reader has not taken yet (under the lock: what it has
    // taken is in the buffers).
    std::size_t unread() const
    {
        std::size_t total = 0;
        for (const int fd : {m_out, m_err}) {
            int bytes = 0;
            if (::ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0) total += static_cast<std::size_t>(bytes);
        }
        return total;
    }

    // The reader thread: both pipes into the buffers until they are closed or the process
    // object goes. A read that poll has announced does not block: it runs under the lock, so
    // that bytes are either in a pipe or in a buffer.
    void readAll()
    {
        bool open[2] = {true, true};
        char buffer[4096];
        while ((open[0] || open[1]) && !m_stop) {
            pollfd fds[2] = {{open[0] ? m_out : -1, POLLIN, 0}, {open[1] ? m_err : -1, POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                std::lock_guard lock(m_mutex);
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (i == 0 ? m_stdout : m_stderr).append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    open[i] = false;
                }
                m_closed = !open[0] && !open[1];
                m_arrived.notify_all();
            }
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_stdout;
    std::string m_stderr;
    bool m_closed = false;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::optional<int> m_exitCode;
};

// How often the text holds what (an output's lines of one kind, say).
inline std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++found;
    return found;
}

}  // namespace testing_support

// The real qel binary in a child process for the tests of the running program.
#pragma once

#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// The real qel binary (or another command that runs it) in a child process, with its standard
// output and error collected; killed when still running at the end.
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
    }
    ~QelProcess()
    {
        if (!m_exitCode) {
            ::kill(m_pid, SIGKILL);
            waitForExit(std::chrono::seconds(10));
        }
        ::close(m_out);
        ::close(m_err);
    }

    // Waits up to the limit for a line of standard output that contains the text.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_stdout.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !readSome(deadline)) return m_stdout.find(text) != std::string::npos;
        }
        return true;
    }
    void signal(int number) { ::kill(m_pid, number); }
    pid_t pid() const { return m_pid; }
    // The exit code once the process has ended within the limit (-1 for an abnormal end).
    std::optional<int> waitForExit(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!m_exitCode) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            readSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        }
        while (readSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) {
        }
        return m_exitCode;
    }
    const std::string& output() const { return m_stdout; }
    const std::string& errors() const { return m_stderr; }

private:
    // Reads what is there before the deadline; false once both pipes are closed or time is up.
    bool readSome(std::chrono::steady_clock::time_point deadline)
    {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (::poll(fds, 2, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
        bool any = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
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
    std::optional<int> m_exitCode;
};

}  // namespace testing_support

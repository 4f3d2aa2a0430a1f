// A virtual X server for the tests of the real windows: Xvfb on a free display (1024 x 768),
// ended with the object; findOnPath finds the server's program; with the X11 client libraries,
// VirtualDisplay is a server with a connection to it and shownWindowOf finds a window of a
// process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if QEL_HAVE_X11TEST
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

extern char** environ;

namespace ui_testing {

inline std::optional<std::filesystem::path> findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

// A virtual X server on a free display, ended with the object.
class VirtualServer {
public:
    explicit VirtualServer(const std::filesystem::path& binary)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        const std::string fd = std::to_string(pipeFds[1]);
        std::vector<std::string> args = {binary.string(), "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd wait{pipeFds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (::poll(&wait, 1, 200) <= 0) continue;
            char buffer[32];
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
        if (number.find('\n') != std::string::npos) m_display = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualServer()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

#if QEL_HAVE_X11TEST
// A virtual X server with a client connection to it, which ignores the errors of windows that
// go while they are looked at; without either, `unavailable` says why.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const std::optional<std::filesystem::path> xvfb = findOnPath("Xvfb");
        if (!xvfb) {
            m_unavailable = "Xvfb is not installed (scripts/setup installs the package xvfb)";
            return;
        }
        m_server = std::make_unique<VirtualServer>(*xvfb);
        if (m_server->display().empty()) {
            m_unavailable = "Xvfb cannot run here: it did not report a display";
            return;
        }
        m_x = XOpenDisplay(m_server->display().c_str());
        if (!m_x) {
            m_unavailable = "Xvfb cannot run here: its display " + m_server->display() + " does not open";
            return;
        }
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~VirtualDisplay()
    {
        if (m_x) XCloseDisplay(m_x);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    Display* x() const { return m_x; }
    // The server's display name, for the DISPLAY of a program shown there.
    const std::string& name() const { return m_server->display(); }
    const std::string& unavailable() const { return m_unavailable; }

private:
    std::unique_ptr<VirtualServer> m_server;
    Display* m_x = nullptr;
    std::string m_unavailable;
};

// The first shown top-level window of the process for which fits(window, attributes) holds, or
// 0.
template <class Fits>
Window shownWindowOf(Display* display, pid_t pid, Fits fits)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
            data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                fits(children[i], attributes)) {
                found = children[i];
            }
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}
#endif

}  // namespace ui_testing

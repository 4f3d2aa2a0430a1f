#include "app/CStartFailureWindow.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "framework/TCSI/CStdOutWriter.h"
#include "platform/Thread.h"
#include "platform/ThreadMessages.h"
#include "platform/ToolWindowPresenter.h"
#include "platform/ToolWindows.h"
#include "system/SYM/CSystemMGR.h"

namespace MAIN {

namespace {

// The console lines kept: the cause is among the last ones before the fatal line.
constexpr std::size_t kKeptLines = 12;
// Rows of the window are cut into pieces of at most this many characters (the kit's font).
constexpr std::size_t kWrapColumn = 120;
constexpr int kRowHeight = 16;
constexpr int kMargin = 10;
constexpr int kWidth = 2 * kMargin + static_cast<int>(kWrapColumn) * 6;
constexpr const char* kTitle = "qel: the start-up failed";

struct CState {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> errors;
    std::vector<std::string> shown;
    std::thread thread;
    bool stop = false;
    std::atomic<bool> up{false};
};

CState& state()
{
    static auto* s = new CState;
    return *s;
}

// Whether the text names a file: a word with an extension of two to four letters ("UMS1.xml").
bool namesAFile(const std::string& text)
{
    for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1)) {
        if (dot == 0 || !std::isalnum(static_cast<unsigned char>(text[dot - 1]))) continue;
        std::size_t end = dot + 1;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
        const std::size_t letters = end - dot - 1;
        const bool wordEnds = end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end]));
        if (letters >= 2 && letters <= 4 && wordEnds) return true;
    }
    return false;
}

// The Errors, and the Warnings that name a file: a missing or unreadable file is often told
// as a Warning just before the Error that it caused.
void keep(const std::string& line)
{
    const bool failure = line.find("/Error/") != std::string::npos || line.find("/FatalError/") != std::string::npos;
    if (!failure && !(line.find("/Warning/") != std::string::npos && namesAFile(line))) return;
    CState& s = state();
    std::lock_guard guard(s.lock);
    s.errors.push_back(line);
    if (s.errors.size() > kKeptLines) s.errors.pop_front();
}

// The text in rows of at most kWrapColumn characters, cut at blanks where one is near.
std::vector<std::string> rowsOf(const std::string& text)
{
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (text.size() - at > kWrapColumn) {
        std::size_t cut = text.rfind(' ', at + kWrapColumn);
        if (cut == std::string::npos || cut <= at + kWrapColumn / 2) cut = at + kWrapColumn;
        rows.push_back(text.substr(at, cut - at));
        at = cut < text.size() && text[cut] == ' ' ? cut + 1 : cut;
    }
    rows.push_back(text.substr(at));
    return rows;
}

// The window's thread: it owns the tool desktop and, without a display window, the video.
void run(std::vector<std::string> lines)
{
    host::setThreadName(host::currentThreadId(), "StartFailure");
    host::ThreadMessageQueue queue;
    host::ToolDesktop desktop(queue.id(), 1);
    std::vector<std::string> rows;
    for (const std::string& line : lines) {
        for (std::string& row : rowsOf(line)) rows.push_back(std::move(row));
    }
    const int height = 2 * kMargin + static_cast<int>(rows.size()) * kRowHeight;
    const host::ToolRect place{std::max(0, (host::ToolDesktop::screenWidth() - kWidth) / 2),
                               std::max(0, (host::ToolDesktop::screenHeight() - height) / 2), kWidth, height};
    host::ToolWindow* frame = desktop.createFrame(kTitle, place, true, [](host::ToolWindow&, const host::ToolMessage&) {});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        desktop.createChild(*frame, host::ToolClass::Static, rows[i],
                            {kMargin, kMargin + static_cast<int>(i) * kRowHeight, kWidth - 2 * kMargin, kRowHeight}, true,
                            true);
    }
    desktop.publish();
    host::ToolWindowPresenter::add(desktop);
    CState& s = state();
    // What the user does in the window needs no answer: it is taken and dropped.
    const auto done = [&] {
        host::ToolInput input;
        while (desktop.takeInput(input)) {
        }
        host::ThreadMessage message;
        while (queue.peek(message)) {
        }
        std::lock_guard guard(s.lock);
        return s.stop;
    };
    s.up = true;
    if (host::ToolWindowPresenter::hasVideo()) {
        host::ToolWindowPresenter::requestPresent();
        while (!done()) {
            std::unique_lock guard(s.lock);
            s.changed.wait_for(guard, std::chrono::milliseconds(100));
        }
    } else {
        host::ToolWindowPresenter::runVideoUntil(done, [] { SYM::CSystemMGR::requestTermination(); });
    }
    s.up = false;
    host::ToolWindowPresenter::remove(desktop);
}

}  // namespace

void CStartFailureWindow::listen()
{
    TCSI::CStdOutWriter::setLineTap(&keep);
}

void CStartFailureWindow::show(const std::string& advice)
{
    CState& s = state();
    std::lock_guard guard(s.lock);
    if (s.thread.joinable()) return;
    s.shown.assign(s.errors.begin(), s.errors.end());
    s.shown.push_back("");
    s.shown.push_back(advice);
    s.shown.push_back("Ctrl+C in the terminal, SIGTERM or closing this window ends qel.");
    s.stop = false;
    s.thread = std::thread(run, s.shown);
}

void CStartFailureWindow::close()
{
    TCSI::CStdOutWriter::setLineTap(nullptr);
    CState& s = state();
    std::thread thread;
    {
        std::lock_guard guard(s.lock);
        s.stop = true;
        thread = std::move(s.thread);
        s.errors.clear();
    }
    s.changed.notify_all();
    if (thread.joinable()) thread.join();
}

std::vector<std::string> CStartFailureWindow::shownLines()
{
    CState& s = state();
    std::lock_guard guard(s.lock);
    return s.shown;
}

bool CStartFailureWindow::isShown()
{
    return state().up.load();
}

}  // namespace MAIN

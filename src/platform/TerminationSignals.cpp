/*
 * Carries SIGINT and SIGTERM from a signal handler to an ordinary thread through a pipe. The
 * handler writes the signal number as one byte, and the watcher reads the bytes in order and calls
 * the request function for each, until it reads the stop byte.
 */
#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

// The write end of the active object's pipe; the handler only writes the signal number to it.
std::atomic<int> g_writeEnd{-1};
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

// The byte that tells the watcher to end.
constexpr unsigned char stopByte = 0;

void onSignal(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> request) : request_(std::move(request))
{
    if (::pipe2(pipe_, O_CLOEXEC) != 0) std::abort();
    int expected = -1;
    // The slot holds one pipe, so a second active object aborts the process. It is filled before
    // the handlers go in.
    if (!g_writeEnd.compare_exchange_strong(expected, pipe_[1])) std::abort();
    // The watcher takes no signals itself, so they reach the handler on another thread.
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    // A new thread inherits the signal mask of its creator, so both signals are blocked just while
    // the watcher starts.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    watcher_ = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

TerminationSignals::~TerminationSignals()
{
    stop();
}

// Must not be called from the request function, since the watcher would then join itself.
void TerminationSignals::stop()
{
    if (stopped_) return;
    stopped_ = true;
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    g_writeEnd.store(-1);
    // Signals already in the pipe lie ahead of this byte, so their requests still run before the
    // join returns.
    const unsigned char byte = stopByte;
    while (::write(pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::watch()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(pipe_[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        // Signal numbers start at 1, so none can be taken for the stop byte.
        if (n <= 0 || byte == stopByte) return;
        request_(byte);
    }
}

}  // namespace host

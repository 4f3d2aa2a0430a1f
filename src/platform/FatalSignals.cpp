/*
 * Handles fatal signals by writing one explanation to standard error and then raising the same
 * signal again under its default action, so the process still ends by that signal. Two atomic
 * flags carry the state: one makes installation happen once, the other is shared by the handler
 * and markCauseSaid so that the cause is told once.
 */
#include "platform/FatalSignals.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace host {

namespace {

std::atomic<bool> g_installed{false};
std::atomic<bool> g_causeSaid{false};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void writeText(const char* text)
{
    std::size_t left = ::strlen(text);
    while (left > 0) {
        // write may take only part of the text, so the loop goes on with the rest and gives up on
        // an error.
        const ssize_t n = ::write(2, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

const char* nameOf(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (a memory access fault)";
    case SIGBUS: return "SIGBUS (a bus error)";
    case SIGFPE: return "SIGFPE (an arithmetic fault)";
    case SIGILL: return "SIGILL (an illegal instruction)";
    case SIGABRT: return "SIGABRT (an abort)";
    default: return "a fatal signal";
    }
}

// Only async-signal-safe calls: write, and raise once the handler is reset.
void onFatalSignal(int signal)
{
    if (!g_causeSaid.exchange(true)) {
        writeText("qel: ended by ");
        writeText(nameOf(signal));
        writeText(": a fault of qel itself, not of the data or of what a tool sent; start qel again: the data folder "
                  "is as it was (a store cut short is left out whole), and its trace log logData.log keeps what came "
                  "before\n");
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void FatalSignals::install()
{
#if !defined(QEL_SANITIZED)
    if (g_installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER leaves the signal unblocked inside the handler, so the raise there takes effect
    // at once.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
#endif
}

bool FatalSignals::isInstalled()
{
    return g_installed.load();
}

bool FatalSignals::markCauseSaid()
{
    return g_causeSaid.exchange(true);
}

}  // namespace host

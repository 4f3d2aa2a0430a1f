// The signals that end the process on a fault of its own (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT): the handler writes one line on the error stream that names the signal and says what
// to do, and then lets the signal end the process as it would have (an abnormal end, a core
// dump where the host keeps them). A cause already said on the error stream (a failed internal
// check) is not said again.
#pragma once

namespace host {

class FatalSignals {
public:
    // Installs the handlers; a second call changes nothing. Not in sanitizer builds, whose
    // own reports of these signals say more.
    static void install();
    // Whether the handlers are installed.
    static bool isInstalled();
    // Tells the handlers that the cause of the coming end is said already; any thread, also
    // from a signal handler. Answers whether it was said before.
    static bool markCauseSaid();
};

}  // namespace host

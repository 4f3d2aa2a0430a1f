// The host's requests to end the process, SIGINT and SIGTERM, turned into a call on a thread of
// its own: the signal handler only notes the signal, and the watcher thread calls the request
// function once per signal, where it may take locks and send events as any thread may.
//
//     host::TerminationSignals signals([] { ...ask the system to terminate... });
//     ...                        // SIGINT / SIGTERM now call the function
//     signals.stop();            // or the destructor: the former handlers are back
#pragma once

#include <functional>
#include <thread>

namespace host {

class TerminationSignals {
public:
    // Installs the handlers and starts the watcher thread. Only one object may be active.
    explicit TerminationSignals(std::function<void(int signal)> request);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Puts the former handlers back and ends the watcher thread; signals from now on get the
    // former handling. Returns after the last request call has returned.
    void stop();

private:
    void watch();

    std::function<void(int)> request_;
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
    bool stopped_ = false;
};

}  // namespace host

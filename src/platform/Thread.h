// Threads of the host: creation in a suspended state, a shared handle through which any holder
// can start the thread, wait for its end and read its exit code, the calling thread's id, and
// OS-visible thread names. Priorities and affinity masks are recorded on the handle, not applied.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace host {

using ThreadId = std::uint32_t;

// Kernel id of the calling thread (the number under /proc/self/task).
ThreadId currentThreadId();

// Names the thread with that id as the OS shows it (/proc/self/task/<id>/comm); the name is cut
// to 15 bytes. False when the thread does not exist or the OS refused.
bool setThreadName(ThreadId id, std::string_view name);

namespace detail {
struct ThreadState;
}

// A reference to one OS thread. Copies refer to the same thread; dropping the last copy never
// ends the thread. A default-constructed handle is null.
class ThreadHandle {
public:
    ThreadHandle() noexcept = default;

    // A handle of the calling thread (also of threads this layer did not create).
    static ThreadHandle current();

    explicit operator bool() const noexcept { return state_ != nullptr; }
    bool operator==(const ThreadHandle& other) const noexcept { return state_ == other.state_; }
    void reset() noexcept { state_.reset(); }

    // Kernel id of the thread; 0 for a null handle.
    ThreadId id() const noexcept;

    // A thread made by createSuspendedThread runs once resume has been called as often as it
    // was suspended (it starts with one suspension). suspend adds one only while it has not
    // started: a running thread is never stopped from outside. Both do nothing for other threads.
    void resume();
    void suspend();
    // Lets a thread that has not started end without running its body; false once it runs.
    bool cancelStart();

    // True when the thread ended within the limit (`forever`: no limit); the exit code is then
    // written when asked for. A null handle gives false at once.
    bool waitForEnd(std::chrono::milliseconds limit, std::uint32_t* exitCode = nullptr) const;
    bool hasEnded() const;

    // Recorded values: the framework's priority and the affinity mask (initially the processors
    // this process may run on, the first 32 of them).
    void setPriority(std::int32_t priority);
    std::int32_t priority() const;
    void setAffinity(std::uint32_t mask);
    std::uint32_t affinity() const;

private:
    explicit ThreadHandle(std::shared_ptr<detail::ThreadState> state) noexcept : state_(std::move(state)) {}
    friend ThreadHandle createSuspendedThread(std::function<std::uint32_t()>, std::string_view, std::size_t);

    std::shared_ptr<detail::ThreadState> state_;
};

// Creates an OS thread that waits until resumed and then runs body; its return value becomes
// the exit code. The thread carries the name (cut to 15 bytes) from its first instruction. A
// stack size of 0 takes the OS default; smaller requests get at least 1 MiB. A null handle when
// the OS cannot create the thread.
ThreadHandle createSuspendedThread(std::function<std::uint32_t()> body, std::string_view name,
                                   std::size_t stackSize);

}  // namespace host

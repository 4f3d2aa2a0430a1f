/*
 * Starts detached pthreads that wait at a gate until released, and lets handles observe and steer
 * them through a shared ThreadState. createSuspendedThread hands the state to threadMain, which
 * publishes its id, waits for started or cancelled, runs the body and stores the exit code. The
 * end is marked later, when the thread's thread_local CurrentThread is destroyed. One mutex and
 * one condition variable per state serve the start handshake, the gate and the end.
 */
#include "platform/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/TimedWait.h"

namespace host {

namespace {

// Linux allows 16 bytes for a thread name with its terminating zero, and pthread_setname_np
// refuses longer ones.
constexpr std::size_t maxNameLength = 15;
constexpr std::size_t minimumStackSize = 1024 * 1024;

// Bit n stands for processor n: with processors 0 and 2 allowed the mask is 5. A failed query, or
// a process allowed only processors from 32 up, gives 1, so the result is never 0.
std::uint32_t processAffinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    std::uint32_t mask = 0;
    for (int cpu = 0; cpu < 32; ++cpu) {
        if (CPU_ISSET(cpu, &set)) mask |= std::uint32_t{1} << cpu;
    }
    return mask != 0 ? mask : 1;
}

std::string shortName(std::string_view name)
{
    return std::string(name.substr(0, std::min(name.size(), maxNameLength)));
}

}  // namespace

namespace detail {

struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    ThreadId id = 0;
    bool created = false;  // made by createSuspendedThread, so it has a start gate
    std::int32_t suspendCount = 0;
    bool started = false;
    bool cancelled = false;
    bool ended = false;
    std::uint32_t exitCode = 0;
    std::atomic<std::int32_t> priority{0};
    std::atomic<std::uint32_t> affinity{processAffinity()};
    std::function<std::uint32_t()> body;
    std::string name;

    void markEnded()
    {
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        changed.notify_all();
    }
};

}  // namespace detail

namespace {

// The calling thread's state; its destruction at thread exit marks the thread ended.
struct CurrentThread {
    std::shared_ptr<detail::ThreadState> state;
    ~CurrentThread()
    {
        if (state) state->markEnded();
    }
};

thread_local CurrentThread currentThread;

void* threadMain(void* raw)
{
    // The heap-allocated pointer only carries ownership across pthread_create; the thread then
    // holds its own reference, so dropping the handles cannot free the state under it.
    std::shared_ptr<detail::ThreadState> state(std::move(*static_cast<std::shared_ptr<detail::ThreadState>*>(raw)));
    delete static_cast<std::shared_ptr<detail::ThreadState>*>(raw);
    currentThread.state = state;

    std::function<std::uint32_t()> body;
    {
        std::unique_lock lock(state->mutex);
        pthread_setname_np(pthread_self(), state->name.c_str());
        state->id = currentThreadId();
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->started || state->cancelled; });
        // The exit code stays 0 here, and CurrentThread's destructor still marks the thread ended.
        if (state->cancelled) return nullptr;
        body.swap(state->body);
    }
    const std::uint32_t code = body();
    // Destroys what the body captured while the thread still counts as running, so a successful
    // waitForEnd means those captures are gone too.
    body = nullptr;
    std::lock_guard lock(state->mutex);
    state->exitCode = code;
    return nullptr;
}

}  // namespace

ThreadId currentThreadId()
{
    return static_cast<ThreadId>(::gettid());
}

bool setThreadName(ThreadId id, std::string_view name)
{
    const std::string cut = shortName(name);
    if (id == currentThreadId()) return pthread_setname_np(pthread_self(), cut.c_str()) == 0;

    char path[48] = "/proc/self/task/";
    char* end = path + std::strlen(path);
    // Leaves 6 bytes for "/comm" and its zero; the longest id, 10 digits, ends at byte 26 of 48.
    end = std::to_chars(end, path + sizeof(path) - 6, id).ptr;
    std::memcpy(end, "/comm", 6);
    std::FILE* file = std::fopen(path, "w");
    if (!file) return false;
    const bool written = std::fputs(cut.c_str(), file) >= 0;
    // The text is buffered, so a refusal by the kernel may show only when fclose writes it out.
    return std::fclose(file) == 0 && written;
}

ThreadHandle ThreadHandle::current()
{
    auto& self = currentThread;
    // Adopts the thread on its first call; created stays false, so resume, suspend and cancelStart
    // leave it alone. Later calls find the same state, so their handles compare equal.
    if (!self.state) {
        auto state = std::make_shared<detail::ThreadState>();
        state->id = currentThreadId();
        state->started = true;
        self.state = std::move(state);
    }
    return ThreadHandle(self.state);
}

ThreadId ThreadHandle::id() const noexcept
{
    if (!state_) return 0;
    std::lock_guard lock(state_->mutex);
    return state_->id;
}

void ThreadHandle::resume()
{
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->created || state_->started || state_->cancelled || state_->suspendCount == 0) return;
        // After one extra suspend the count is 2: the first resume leaves 1 and returns, the
        // second reaches 0 and opens the gate.
        if (--state_->suspendCount > 0) return;
        state_->started = true;
    }
    // The thread's gate and waitForEnd callers share this condition variable, so waking a single
    // waiter could miss the gate.
    state_->changed.notify_all();
}

void ThreadHandle::suspend()
{
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (state_->created && !state_->started && !state_->cancelled) ++state_->suspendCount;
}

bool ThreadHandle::cancelStart()
{
    if (!state_) return false;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->created || state_->started || state_->cancelled) return false;
        state_->cancelled = true;
    }
    state_->changed.notify_all();
    return true;
}

bool ThreadHandle::waitForEnd(std::chrono::milliseconds limit, std::uint32_t* exitCode) const
{
    if (!state_) return false;
    std::unique_lock lock(state_->mutex);
    if (!waitWithLimit(state_->changed, lock, limit, [this] { return state_->ended; })) return false;
    if (exitCode) *exitCode = state_->exitCode;
    return true;
}

bool ThreadHandle::hasEnded() const
{
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->ended;
}

void ThreadHandle::setPriority(std::int32_t priority)
{
    if (state_) state_->priority.store(priority);
}

std::int32_t ThreadHandle::priority() const
{
    return state_ ? state_->priority.load() : 0;
}

void ThreadHandle::setAffinity(std::uint32_t mask)
{
    if (state_) state_->affinity.store(mask);
}

std::uint32_t ThreadHandle::affinity() const
{
    return state_ ? state_->affinity.load() : 0;
}

ThreadHandle createSuspendedThread(std::function<std::uint32_t()> body, std::string_view name,
                                   std::size_t stackSize)
{
    auto state = std::make_shared<detail::ThreadState>();
    state->created = true;
    state->suspendCount = 1;
    state->body = std::move(body);
    state->name = shortName(name);

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return {};
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0) pthread_attr_setstacksize(&attributes, std::max(stackSize, minimumStackSize));

    auto* handOver = new std::shared_ptr<detail::ThreadState>(state);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, threadMain, handOver);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        // threadMain never ran, so the pointer is still owned here.
        delete handOver;
        return {};
    }

    std::unique_lock lock(state->mutex);
    // Waits until the thread has set its name and id, so the returned handle never reports id 0.
    state->changed.wait(lock, [&] { return state->id != 0; });
    lock.unlock();
    return ThreadHandle(std::move(state));
}

}  // namespace host

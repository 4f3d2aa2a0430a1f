// Helpers for tests of the statechart run time: a fixture that initialises the framework on a
// stepped tick source and cleans it up again, an event class that counts its deletions, and a
// reactive object that records what it handles (and on which thread).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "platform/SteppedTickSource.h"
#include "support/HandlerGate.h"
#include "support/ScopedOSService.h"
#include "support/ThreadTesting.h"

namespace framework_testing {

using namespace std::chrono_literals;

// An application event whose deletions are counted.
struct evCounted : OXF::OMEventOf<1001> {
    explicit evCounted(int value = 0) : value(value) {}
    ~evCounted() override { ++destroyed; }
    int value;
    static inline std::atomic<int> destroyed{0};
};

// Marks a point in a thread's queue: when it is handled, everything queued before it has been.
struct evProbe : OXF::OMEventOf<1002> {};

// A reactive object without states that records every event it takes. A test may hold it in
// its handler (block) until released.
class Recorder : public OXF::OMReactive, public HandlerGate {
public:
    explicit Recorder(OXF::OMThread* thread) : OMReactive(thread) {}
    ~Recorder() override { ++destroyed; }

    int rootTakeEvent() override
    {
        const OXF::IOxfEvent* event = getCurrentEvent();
        {
            std::unique_lock lock(m_mutex);
            ids_.push_back(event->getId());
            if (event->isTypeOf(evCounted::eventId)) values_.push_back(static_cast<const evCounted*>(event)->value);
            threadIds_.push_back(OXF::getOSFactory()->getCurrentThreadId());
            if (event->isTypeOf(evProbe::eventId)) ++probes_;
            if (!event->isTypeOf(evProbe::eventId)) holdIfBlocked(lock);
        }
        m_changed.notify_all();
        if (terminateOn_ != 0 && event->getId() == terminateOn_) setShouldTerminate();
        return OXF::IOxfReactive::eventConsumed;
    }

    // Queues a probe and waits until it has been handled.
    bool flush()
    {
        int before = probes();
        if (!send(new evProbe())) return false;
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return probes_ > before; });
    }
    int probes()
    {
        std::lock_guard lock(m_mutex);
        return probes_;
    }
    std::vector<int> ids()
    {
        std::lock_guard lock(m_mutex);
        return ids_;
    }
    std::vector<int> values()
    {
        std::lock_guard lock(m_mutex);
        return values_;
    }
    std::vector<OXF::OMOSThreadId> threadIds()
    {
        std::lock_guard lock(m_mutex);
        return threadIds_;
    }
    // The handler of an event with this id asks for termination.
    void terminateOn(int id) { terminateOn_ = id; }

    static inline std::atomic<int> destroyed{0};

private:
    std::vector<int> ids_;
    std::vector<int> values_;
    std::vector<OXF::OMOSThreadId> threadIds_;
    int probes_ = 0;
    int terminateOn_ = 0;
};

// Initialises the framework with a 10 ms tick on a stepped tick source (or, for a test that
// says so, on the steady clock) and cleans it up again.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        evCounted::destroyed = 0;
        Recorder::destroyed = 0;
        host::setTickSource(steppedTime() ? &ticks : nullptr);
        ASSERT_TRUE(OXF::init(tickMs(), maximumTimers(), true));
    }
    void TearDown() override
    {
        OXF::cleanup();
        owned_.clear();
        host::setTickSource(nullptr);
        OXF::setShuttingDown(false);
    }
    virtual std::uint32_t tickMs() const { return 10; }
    virtual std::int32_t maximumTimers() const { return 100; }
    // False: the tick follows the steady clock, and tick() does nothing.
    virtual bool steppedTime() const { return true; }

    // A started worker thread; the framework ends and deletes it at clean-up.
    static OXF::OMThread* startedThread(const char* name)
    {
        auto* thread = new OXF::OMThread(name);
        thread->start();
        return thread;
    }
    void tick(int count = 1) { ticks.advance(std::chrono::milliseconds(10 * count)); }

    // A reactive object deleted after clean-up, once no thread can be dispatching to it (a
    // handler may still be returning after it has signalled the test).
    template <class T, class... Args>
    T& make(Args&&... args)
    {
        auto* object = new T(std::forward<Args>(args)...);
        owned_.emplace_back(object);
        return *object;
    }

    ScopedOSService osService;  // the pools of package events need it
    host::SteppedTickSource ticks;

private:
    std::vector<std::unique_ptr<OXF::OMReactive>> owned_;
};

}  // namespace framework_testing

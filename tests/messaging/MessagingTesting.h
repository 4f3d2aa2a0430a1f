// Helpers of the messaging tests: a fixture with the framework on a stepped 10 ms tick from the
// message package's tick-timer factory, the thread manager and its worker threads, message
// classes of the tests, and receivers that record what they get and on which thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/PoolHooks.h"
#include "framework/ThreadManagerTesting.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "messaging/MSGI/CMyTimerFactory.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"
#include "support/HandlerGate.h"
#include "support/ThreadTesting.h"

namespace messaging_testing {

using namespace std::chrono_literals;
using testing_support::eventually;

inline std::uint32_t currentThreadId()
{
    return OXF::getOSFactory()->getCurrentThreadId();
}

// A message with one number; deliver counts its runs.
class CMsgTSTNumber : public MSGI::TMessage<CMsgTSTNumber> {
    QEL_MESSAGE(CMsgTSTNumber);

    CMsgTSTNumber() = default;
    explicit CMsgTSTNumber(std::int32_t number) : m_number(number) {}
    std::int32_t getNumber() const { return m_number; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Number", m_number); }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override
    {
        ++deliverRuns;
        return IMessage::deliver(receivers, addressee);
    }

    static inline std::atomic<int> deliverRuns{0};

private:
    std::int32_t m_number = 0;
};

// A sticky message.
class CMsgTSTState : public MSGI::TMessage<CMsgTSTState> {
    QEL_MESSAGE(CMsgTSTState);

    CMsgTSTState() = default;
    explicit CMsgTSTState(std::int32_t state) : m_state(state) {}
    std::int32_t getState() const { return m_state; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "State", m_state); }
    bool isSticky() const override { return true; }

private:
    std::int32_t m_state = 0;
};

// What one receipt was.
struct Receipt {
    std::uint32_t serial;
    std::int32_t number;
    std::uint32_t threadId;
};

// Records every message it receives; a test may hold it in its handler until released, or give
// it an action to run in the handler.
class NumberProbe : public CMsgTSTNumber::CMsgTSTNumberReceiver, public HandlerGate {
public:
    void receive(const CMsgTSTNumber& message) override
    {
        std::function<void(const CMsgTSTNumber&)> action;
        {
            std::unique_lock lock(m_mutex);
            action = onReceive;
            holdIfBlocked(lock);
        }
        if (action) action(message);
        {
            std::lock_guard lock(m_mutex);
            m_receipts.push_back({message.getSession(), message.getNumber(), currentThreadId()});
        }
        m_changed.notify_all();
    }

    std::vector<Receipt> receipts()
    {
        std::lock_guard lock(m_mutex);
        return m_receipts;
    }
    std::size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_receipts.size();
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_receipts.size() >= count; });
    }

    // Set before messages arrive.
    std::function<void(const CMsgTSTNumber&)> onReceive;

private:
    std::vector<Receipt> m_receipts;
};

// A sender of numbers that is also a receiver of them (one object, both ends).
class NumberPeer : public NumberProbe, public CMsgTSTNumber::CMsgTSTNumberSender {};

// Counts timer ticks, with their threads; may be held in its handler, and may run an action.
class TickProbe : public MSGI::CMsgTimer::CMsgTimerReceiver, public HandlerGate {
public:
    ~TickProbe() override { release(); }

    void receive(const MSGI::CMsgTimer&) override
    {
        std::function<void(TickProbe&)> action;
        {
            std::unique_lock lock(m_mutex);
            ++m_ticks;
            m_threadIds.push_back(currentThreadId());
            action = onTick;
            holdIfBlocked(lock);
        }
        m_changed.notify_all();
        if (action) action(*this);
    }

    int ticks()
    {
        std::lock_guard lock(m_mutex);
        return m_ticks;
    }
    std::vector<std::uint32_t> threadIds()
    {
        std::lock_guard lock(m_mutex);
        return m_threadIds;
    }
    bool waitForTicks(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_ticks >= count; });
    }

    std::function<void(TickProbe&)> onTick;

private:
    int m_ticks = 0;
    std::vector<std::uint32_t> m_threadIds;
};

// A worker thread from the thread manager and a way to run code on it.
struct Worker {
    OXF::OMThread* thread;
    thread_manager_testing::OnThread* runner;

    // Runs the action on the worker thread and waits until it has run.
    void run(std::function<void()> action) { ASSERT_TRUE(runner->run(std::move(action))); }
    // Waits until everything queued to the thread so far has been handled.
    void flush() { run([] {}); }
    std::uint32_t id() const { return thread->getOSThreadId(); }
};

// The framework on a stepped 10 ms tick made by the message package's tick-timer factory, the
// thread manager, an initialised timer table, messaging not yet started and pool hooks. Objects made with
// makeOn are built on a worker's thread and deleted after the framework has been cleaned up.
class MessagingTest : public thread_manager_testing::ThreadManagerTest {
protected:
    void SetUp() override
    {
        // Installed when the library loaded; offered again after an earlier test's clean-up.
        OXF::setTickTimerFactory(&MSGI::CMyTimerFactory::instance());
        ThreadManagerTest::SetUp();
        createManager();
        MSGI::CTimerCBMgr::initialize();
        MSGI::IMsgChannel::resetMessaging();
        CMsgTSTNumber::deliverRuns = 0;
    }
    void TearDown() override
    {
        ThreadManagerTest::TearDown();
        m_objects.clear();
        MSGI::IMsgChannel::resetMessaging();
        // The last values that messages left, as the test found them.
        MSGI::resetLastValues();
    }

    // A worker thread of its own, with the thread priority given (0 to 31).
    Worker worker(const std::string& name, std::uint32_t priority = 20)
    {
        OXF::OMThread* thread = registered(name, priority).getThread();
        return Worker{thread, &make<thread_manager_testing::OnThread>(thread)};
    }

    // An object built on the worker's thread.
    template <class T, class... Args>
    T& makeOn(Worker& worker, Args... args)
    {
        T* object = nullptr;
        worker.run([&] { object = new T(args...); });
        m_objects.emplace_back(object, [](void* p) { delete static_cast<T*>(p); });
        return *object;
    }
    // Deletes an object made with makeOn on the worker's thread, now.
    template <class T>
    void destroyOn(Worker& worker, T& object)
    {
        for (auto& held : m_objects) {
            if (held.get() == static_cast<void*>(&object)) {
                worker.run([&] { held.reset(); });
                return;
            }
        }
    }

    void step(int ticks = 1) { tick(ticks); }

    // Message pools of 8 blocks run empty under load: without a hook that is fatal.
    RecordedPoolHooks poolHooks;

private:
    std::vector<std::unique_ptr<void, void (*)(void*)>> m_objects;
};

}  // namespace messaging_testing

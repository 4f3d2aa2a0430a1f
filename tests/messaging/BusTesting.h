// Helpers of the application-bus tests: a fixture that builds the system as the program entry
// does with the bus manager as its one subsystem (on the stepped tick), handlers and clients
// that record what reaches them and on which thread, and a bus message that counts the live
// copies of itself.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MessagingTesting.h"
#include "framework/MMU/CRcPtr.h"
#include "messaging/MSB/CMsgBus.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "messaging/MSB/TraceChannel.h"
#include "messaging/MSBI/AllBusMessages.h"
#include "messaging/MSBI/CMsgBusClient.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/TraceChannel.h"
#include "support/TraceLineCollector.h"
#include "system/SYM/CSystemMGR.h"

namespace bus_testing {

using namespace messaging_testing;

// What reached a handler.
struct Visit {
    std::string handler;
    std::int32_t kind;
    std::uint32_t threadId;
};

// One list of visits for several handlers, in the order they happened.
class Journal {
public:
    void add(Visit visit)
    {
        {
            std::lock_guard lock(m_mutex);
            m_visits.push_back(std::move(visit));
        }
        m_changed.notify_all();
    }
    std::vector<Visit> visits()
    {
        std::lock_guard lock(m_mutex);
        return m_visits;
    }
    std::vector<std::string> handlers()
    {
        std::vector<std::string> names;
        for (const Visit& v : visits()) names.push_back(v.handler);
        return names;
    }
    std::size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_visits.size();
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_visits.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Visit> m_visits;
};

// Every visitor operation notes the message's kind, then runs the optional action.
template <class Base>
class Recording : public Base {
public:
    template <class... Args>
    Recording(std::string name, Journal& journal, Args&&... args)
        : Base(std::forward<Args>(args)...), m_name(std::move(name)), m_journal(journal)
    {
    }

    std::string getName() const override { return m_name; }

#define QEL_RECORD_VISIT(kind, Name) \
    void on##Name(const MSBI::C##Name& message) override { note(message); }
    QEL_BUS_MESSAGES(QEL_RECORD_VISIT)
#undef QEL_RECORD_VISIT

    std::function<void(const MSBI::IMsg&)> onVisit;

private:
    void note(const MSBI::IMsg& message)
    {
        if (onVisit) onVisit(message);
        m_journal.add(Visit{m_name, message.getKind(), messaging_testing::currentThreadId()});
    }

    std::string m_name;
    Journal& m_journal;
};

// Called on the bus thread.
using RecordingHandler = Recording<MSBI::CMsgHandler>;
// Called on its own thread.
using RecordingClient = Recording<MSBI::CMsgBusClient>;

// A key message that counts how many of its kind are alive.
class CountedKeyPressed : public MSBI::CMsgSimKeyPressed {
public:
    explicit CountedKeyPressed(std::uint16_t key) : CMsgSimKeyPressed(key) { ++live; }
    ~CountedKeyPressed() override { --live; }

    static inline std::atomic<int> live{0};
};

// The system with the bus manager as its only subsystem, running on the stepped tick: the
// system manager has created the bus when a test starts. Handlers made with handler() or
// client() are unsubscribed before the system ends and deleted after the framework is gone.
class BusTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        CountedKeyPressed::live = 0;
        TCSI::setTraceController(&lines);
        MSB::traceChannel().setLevel(TCSI::Level::Info);
        SYM::CSystemMGR::create();
        manager = new MSB::CMsgBusMGR;
        manager->registerWithThreadMgr();
        MSBI::IMsgBusMGR::setInstance(manager);
        OXF::start(true, 0);
        m_entry = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            m_ended = true;
        });
        // Started: from here on nothing the tests look up counts as a relation of a subsystem.
        ASSERT_TRUE(lines.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
        bus = manager->getMsgBus();
        ASSERT_NE(bus, nullptr);
    }
    void TearDown() override
    {
        for (MSBI::CMsgHandler* handler : m_handlers) handler->unsubscribe();
        SYM::CSystemMGR::requestTermination();
        // The system manager pauses after "Bye" on a timeout.
        EXPECT_TRUE(eventually([&] {
            step(10);
            return m_ended.load();
        }));
        m_entry.join();
        // The manager's runner has deleted it, and the bus with it.
        manager = nullptr;
        bus = nullptr;
        MSB::traceChannel().resetLevel();
        MSBI::traceChannel().resetLevel();
        MessagingTest::TearDown();
        for (MSBI::CMsgHandler* handler : m_handlers) delete handler;
        m_handlers.clear();
    }

    RecordingHandler& handler(const std::string& name)
    {
        auto* handler = new RecordingHandler(name, journal);
        m_handlers.push_back(handler);
        return *handler;
    }
    // A started client on the worker's thread.
    RecordingClient& client(const std::string& name, Worker& worker)
    {
        auto* client = new RecordingClient(name, journal, worker.thread);
        m_handlers.push_back(client);
        EXPECT_TRUE(client->startBehavior());
        return *client;
    }
    // Waits until everything sent to the bus so far has been dispatched there.
    void flushBus() { busThread().flush(); }
    // The bus manager's thread, on which the bus runs.
    Worker& busThread()
    {
        if (!m_busThread.thread) {
            m_busThread.thread = manager->getThread();
            m_busThread.runner = &make<thread_manager_testing::OnThread>(m_busThread.thread);
        }
        return m_busThread;
    }

    testing_support::TraceLineCollector lines;
    Journal journal;
    MSB::CMsgBusMGR* manager = nullptr;
    MSBI::IMsgBus* bus = nullptr;

private:
    Worker m_busThread{nullptr, nullptr};
    std::thread m_entry;
    std::atomic<bool> m_ended{false};
    std::vector<MSBI::CMsgHandler*> m_handlers;
};

}  // namespace bus_testing

// A harness for tests of the system manager: test subsystem managers whose behaviour in each
// step a test chooses, a journal of every step they were given (with time and thread), a test
// mode master, and a fixture that builds the system as the program entry does (framework, OS
// service, file access on a temporary root, thread manager, system manager), runs it on real
// threads with channel "SYM" at level 4 and collects its trace lines.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/FrameworkTesting.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/ITraceController.h"
#include "framework/THM/CThreadMgr.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "platform/Thread.h"
#include "support/TraceLineCollector.h"
#include "support/ScopedOSService.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadTesting.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/TraceChannel.h"
#include "system/SYMI/CSubSystemInstance.h"
#include "system/SYMI/IChangeRunModeCB.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace sym_testing {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the test managers were given, in order.
class Journal {
public:
    struct Entry {
        std::string manager;
        std::string what;
        Clock::time_point when;
        std::uint32_t thread;
    };

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }
    void add(const std::string& manager, const std::string& what)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(Entry{manager, what, Clock::now(), host::currentThreadId()});
        }
        m_changed.notify_all();
    }
    std::vector<Entry> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // The managers that were given this step, in order.
    std::vector<std::string> order(const std::string& what)
    {
        std::vector<std::string> names;
        for (const Entry& e : entries()) {
            if (e.what == what) names.push_back(e.manager);
        }
        return names;
    }
    std::optional<Entry> find(const std::string& manager, const std::string& what)
    {
        for (const Entry& e : entries()) {
            if (e.manager == manager && e.what == what) return e;
        }
        return std::nullopt;
    }
    int count(const std::string& what)
    {
        return static_cast<int>(order(what).size());
    }
    // Waits up to ten seconds until the manager has been given the step.
    bool waitFor(const std::string& manager, const std::string& what)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] {
            for (const Entry& e : m_entries) {
                if (e.manager == manager && e.what == what) return true;
            }
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// A mode master that records what the system manager tells it; it can request a run mode as
// soon as the start-up steps are done.
class TestModeMaster : public SYMI::IChangeRunModeCB {
public:
    void onChangeRefused() override { ++refused; }
    void onInitializationDone() override
    {
        ++initializationDone;
        if (firstRunMode) SYM::CSystemMGR::instance().receiveEvChangeRunMode(firstRunMode->first, firstRunMode->second, this);
    }
    void onRunModeSet(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_modesSet.emplace_back(runMode, subMode);
        }
        m_changed.notify_all();
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> modesSet()
    {
        std::lock_guard lock(m_mutex);
        return m_modesSet;
    }
    // Waits up to ten seconds until this many run modes have been set.
    bool waitForModesSet(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_modesSet.size() >= count; });
    }
    void request(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode)
    {
        SYM::CSystemMGR::instance().receiveEvChangeRunMode(runMode, subMode, this);
    }

    std::optional<std::pair<SYMI::ERunModes, SYMI::ESYMISubModes>> firstRunMode{{SYMI::Sewing, SYMI::Default}};
    std::atomic<int> refused{0};
    std::atomic<int> initializationDone{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_modesSet;
};

class Harness;

// What a test manager does in its steps.
struct Behaviour {
    std::vector<std::string> looksUp;        // in doResolveRelations
    bool failResolve = false;
    std::chrono::milliseconds initializeDelay{0};  // the token is released from another thread
    bool failCalibrate = false;
    bool holdCalibrate = false;              // the token waits for Harness::release
    bool holdRunModeEntry = false;           // the first run-mode entry waits for Harness::release
    bool blockCreate = false;                // doCreateSubSystem waits for Harness::unblock
    TestModeMaster* modeMasterInInitialize = nullptr;
    TestModeMaster* modeMasterInPostCalibrate = nullptr;
    bool holdPrepareTerminate = false;       // the token waits for Harness::release
    bool failPrepareTerminate = false;
    std::chrono::milliseconds deleteDelay{0};  // the destructor takes this long, then journals "deleted"

    Behaviour& lookingUp(std::vector<std::string> names) { looksUp = std::move(names); return *this; }
    Behaviour& failingResolve() { failResolve = true; return *this; }
    Behaviour& delayingInitialize(std::chrono::milliseconds delay) { initializeDelay = delay; return *this; }
    Behaviour& failingCalibrate() { failCalibrate = true; return *this; }
    Behaviour& failingPrepareTerminate() { failPrepareTerminate = true; return *this; }
    Behaviour& holdingCalibrate() { holdCalibrate = true; return *this; }
    Behaviour& holdingRunModeEntry() { holdRunModeEntry = true; return *this; }
    Behaviour& blockingCreate() { blockCreate = true; return *this; }
    Behaviour& modeMasterFromInitialize(TestModeMaster* master) { modeMasterInInitialize = master; return *this; }
    Behaviour& modeMasterFromPostCalibrate(TestModeMaster* master) { modeMasterInPostCalibrate = master; return *this; }
    Behaviour& holdingPrepareTerminate() { holdPrepareTerminate = true; return *this; }
    Behaviour& deletingSlowly(std::chrono::milliseconds delay) { deleteDelay = delay; return *this; }
};

class CTestMGR : public SYMI::ISubSystemMGR {
public:
    CTestMGR(std::string name, Behaviour behaviour, Harness& harness)
        : m_name(std::move(name)), m_behaviour(std::move(behaviour)), m_harness(harness)
    {
    }
    ~CTestMGR() override;

    std::string getName() const override { return m_name; }
    std::uint32_t getPriority() const override { return 20; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override
    {
        note("doReadConfiguration");
        return true;
    }
    void doInitialize(TokenPtr token) override;
    void doCalibrate(TokenPtr token) override;
    void doPostCalibrate(TokenPtr token) override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override
    {
        note("doPrepareModeChange(" + std::to_string(runMode) + "," + std::to_string(subMode) + ")");
        ISubSystemMGR::doPrepareModeChange(runMode, subMode, token);
    }
    void doStart() override { note("doStart"); }
    void doDeactivate() override { note("doDeactivate"); }
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override { note("doTerminate"); }
    void onFatalError() override { note("onFatalError"); }
    void onSystemInitialized() override { note("onSystemInitialized"); }
    void onSystemCalibrated() override { note("onSystemCalibrated"); }

private:
    void note(const std::string& what);

    std::string m_name;
    Behaviour m_behaviour;
    Harness& m_harness;
    bool m_enteredOnce = false;
};

// Builds the system around the system manager as the program entry does and runs it.
class Harness : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.emplace("qel-sym");
        m_root = m_folder->path();
        m_testThreadName = testing_support::threadNameOf(host::currentThreadId());
        journal.clear();
        traces.clear();
        m_started = m_running = m_unblocked = false;
        m_returned.store(0);
        TCSI::setTraceController(&traces);
        SYM::traceChannel().setLevel(TCSI::Level::Info);
        ASSERT_TRUE(OXF::init(10, 100, true));
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(m_root));
        THM::CThreadMgr::create();
        SYM::CSystemMGR::create();
        m_probes.emplace_back(new framework_testing::Recorder(nullptr));
    }
    void TearDown() override
    {
        if (!m_started) start();
        if (m_running) {
            SYM::CSystemMGR::requestTermination();
            if (!waitForEnd()) {
                ADD_FAILURE() << "the system did not end";
                std::abort();
            }
        }
        for (std::thread& t : m_helpers) t.join();
        m_helpers.clear();
        m_tokens.clear();
        THM::CThreadMgr::destroy();
        FSAI::IAbstractFactory::deleteInstance();
        OXF::cleanup();
        OXF::setShuttingDown(false);
        // Deleted once no thread can be dispatching to them.
        m_probes.clear();
        m_slots.clear();
        SYM::traceChannel().resetLevel();
        TCSI::setTraceController(nullptr);
        m_folder.reset();
        host::setThreadName(host::currentThreadId(), m_testThreadName);
    }

public:
    // Constructs a manager, gives it its thread and registers it through its slot, as the
    // program entry does.
    void add(const std::string& name, Behaviour behaviour = {})
    {
        auto& slot = m_slots[name];
        slot = std::make_unique<SYMI::CSubSystemInstance<CTestMGR>>();
        auto* manager = new CTestMGR(name, std::move(behaviour), *this);
        manager->registerWithThreadMgr();
        m_probes.emplace_back(new framework_testing::Recorder(manager->getThread()));
        slot->set(manager);
    }
    // Waits until the system manager's thread and every manager's thread have handled what
    // was queued for them (twice round, for reports that travel on).
    bool settle()
    {
        for (int round = 0; round < 2; ++round) {
            for (auto& probe : m_probes) {
                if (!probe->flush()) return false;
            }
        }
        return true;
    }
    // Hands the manager to its setter a second time.
    void setAgain(const std::string& name)
    {
        auto& slot = m_slots.at(name);
        slot->set(slot->get());
    }
    // The package getter of a test manager.
    CTestMGR* lookUp(const std::string& name)
    {
        auto it = m_slots.find(name);
        return it == m_slots.end() ? nullptr : it->second->get();
    }
    void forget(const std::string& name, CTestMGR* manager)
    {
        auto it = m_slots.find(name);
        if (it != m_slots.end()) it->second->clear(manager);
    }

    // Starts the framework main thread and the entry's wait.
    void start()
    {
        m_started = true;
        m_running = true;
        OXF::start(true, 0);
        m_entry = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            m_returned.store(Clock::now().time_since_epoch().count());
        });
    }
    // Waits up to ten seconds for runUntilTerminated to return.
    bool waitForEnd()
    {
        if (!m_running) return true;
        if (!testing_support::eventually([&] { return m_returned.load() != 0; })) return false;
        m_entry.join();
        m_running = false;
        return true;
    }
    Clock::time_point returnedAt() const { return Clock::time_point(Clock::duration(m_returned.load())); }
    // The trace lines of channel "SYM" so far.
    std::vector<std::string> output() { return traces.texts("SYM"); }

    // Tokens kept by managers until the test lets them go.
    void hold(const std::string& name, SYMI::CConfirmationTokenPtr token)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tokens[name] = token;
        }
        m_changed.notify_all();
    }
    bool waitForHeld(const std::string& name)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_tokens.count(name) != 0; });
    }
    // Takes the held token of the manager over.
    SYMI::CConfirmationTokenPtr takeHeld(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        SYMI::CConfirmationTokenPtr token = m_tokens[name];
        m_tokens.erase(name);
        return token;
    }
    // Drops the held token of the manager (on the calling thread).
    void release(const std::string& name)
    {
        SYMI::CConfirmationTokenPtr token;
        {
            std::lock_guard lock(m_mutex);
            token = m_tokens[name];
            m_tokens.erase(name);
        }
    }
    // Releases the token from a thread of its own after the delay.
    void releaseLater(SYMI::CConfirmationTokenPtr token, std::chrono::milliseconds delay)
    {
        std::lock_guard lock(m_mutex);
        m_helpers.emplace_back([token, delay]() mutable {
            std::this_thread::sleep_for(delay);
            token = nullptr;
        });
    }
    void waitUntilUnblocked()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 10s, [&] { return m_unblocked; });
    }
    void unblock()
    {
        {
            std::lock_guard lock(m_mutex);
            m_unblocked = true;
        }
        m_changed.notify_all();
    }

    Journal journal;
    testing_support::TraceLineCollector traces;

private:
    ScopedOSService m_service;
    std::optional<testing_support::TemporaryFolder> m_folder;
    std::filesystem::path m_root;
    std::string m_testThreadName;
    std::map<std::string, std::unique_ptr<SYMI::CSubSystemInstance<CTestMGR>>> m_slots;
    std::thread m_entry;
    std::atomic<Clock::rep> m_returned{0};
    bool m_started = false;
    bool m_running = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, SYMI::CConfirmationTokenPtr> m_tokens;
    std::vector<std::thread> m_helpers;
    bool m_unblocked = false;
    std::vector<std::unique_ptr<framework_testing::Recorder>> m_probes;
};

inline CTestMGR::~CTestMGR()
{
    if (m_behaviour.deleteDelay.count() != 0) {
        std::this_thread::sleep_for(m_behaviour.deleteDelay);
        note("deleted");
    }
    m_harness.forget(m_name, this);
}

inline void CTestMGR::note(const std::string& what)
{
    m_harness.journal.add(m_name, what);
}

inline void CTestMGR::doCreateSubSystem()
{
    note("doCreateSubSystem");
    if (m_behaviour.blockCreate) m_harness.waitUntilUnblocked();
}

inline bool CTestMGR::doResolveRelations()
{
    note("doResolveRelations");
    for (const std::string& name : m_behaviour.looksUp) m_harness.lookUp(name);
    return !m_behaviour.failResolve;
}

inline void CTestMGR::doInitialize(TokenPtr token)
{
    note("doInitialize");
    if (m_behaviour.modeMasterInInitialize) SYM::CSystemMGR::instance().registerModeMaster(m_behaviour.modeMasterInInitialize);
    if (m_behaviour.initializeDelay.count() > 0) m_harness.releaseLater(token, m_behaviour.initializeDelay);
}

inline void CTestMGR::doCalibrate(TokenPtr token)
{
    note("doCalibrate");
    if (m_behaviour.failCalibrate) token->fail();
    if (m_behaviour.holdCalibrate) m_harness.hold(m_name, token);
}

inline void CTestMGR::doPostCalibrate(TokenPtr)
{
    note("doPostCalibrate");
    if (m_behaviour.modeMasterInPostCalibrate) SYM::CSystemMGR::instance().registerModeMaster(m_behaviour.modeMasterInPostCalibrate);
}

inline void CTestMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token)
{
    note("onRunModeEntered(" + std::to_string(runMode) + "," + std::to_string(subMode) + ")");
    if (m_behaviour.holdRunModeEntry && !m_enteredOnce) m_harness.hold(m_name, token);
    m_enteredOnce = true;
}

inline void CTestMGR::doPrepareTerminate(TokenPtr token)
{
    note("doPrepareTerminate");
    if (m_behaviour.failPrepareTerminate) token->fail();
    if (m_behaviour.holdPrepareTerminate) m_harness.hold(m_name, token);
}

}  // namespace sym_testing

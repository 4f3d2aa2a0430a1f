// Helpers for tests of the thread manager: a fixture with the framework on a stepped tick, a
// temporary data root holding the thread configuration, thread owners and a window-thread
// holder to register, and a reactive object that runs a function on its thread.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CThreadConfigurationFile.h"
#include "framework/FrameworkTesting.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/ITraceController.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IThreadOwner.h"
#include "framework/THMI/IWinThread.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "platform/Thread.h"
#include "support/FakeTraceController.h"
#include "support/TemporaryFolder.h"

namespace thread_manager_testing {

// One entry of a configuration file.
struct Entry {
    std::string name;
    std::uint32_t priority = 0;
    std::uint32_t stackSize = 0;
    std::uint32_t eventQueueSize = 100;
    bool shareable = false;
    std::string type = "THM::ConfigurationItem";
};

// The XMLENV text of a thread configuration with these entries.
inline std::string configurationText(const std::vector<Entry>& entries)
{
    std::string text = "<root>\r\n<ThreadOwnerConfiguration ID=\"0\" VERSION=\"1\">\r\n<SubsystemConfiguration>\r\n";
    for (const Entry& e : entries) {
        text += "<e><Key>" + e.name + "</Key>\r\n<Value v=\"" + e.type + "\">\r\n";
        text += "<Priority>" + std::to_string(e.priority) + " </Priority>\r\n";
        text += std::string("<Shareable>") + (e.shareable ? "1" : "0") + " </Shareable>\r\n";
        text += "<StackSize>" + std::to_string(e.stackSize) + " </StackSize>\r\n";
        text += "<EventQueueSize>" + std::to_string(e.eventQueueSize) + " </EventQueueSize>\r\n";
        text += "</Value>\r\n</e>\r\n";
    }
    return text + "</SubsystemConfiguration>\r\n</ThreadOwnerConfiguration>\r\n</root>\r\n";
}

// A thread owner with fixed answers; it leaves its thread when it is destroyed, as a
// subsystem manager does.
class Owner : public THMI::IThreadOwner {
public:
    explicit Owner(std::string name, std::uint32_t priority = 20, std::uint32_t stackSize = 0,
                   bool onWindowThread = false)
        : m_name(std::move(name)), m_priority(priority), m_stackSize(stackSize), m_onWindowThread(onWindowThread)
    {
    }
    ~Owner() override { THM::CThreadMgr::instance().unregisterThreadOwner(this); }

    std::string getName() const override { return m_name; }
    std::uint32_t getStackSize() const override { return m_stackSize; }
    bool isShareable() const override { return true; }  // has no effect on the thread manager
    bool runsOnWindowThread() const override { return m_onWindowThread; }
    std::uint32_t getPriority() const override { return m_priority; }

private:
    std::string m_name;
    std::uint32_t m_priority;
    std::uint32_t m_stackSize;
    bool m_onWindowThread;
};

// A window-thread holder that makes a plain framework thread "WinThread" (stack 32768, 500
// events) on first request, as the display's holder does.
class FakeWinThread : public THMI::IWinThread {
public:
    OXF::OMThread* getWindowThread() override
    {
        if (ended) return nullptr;
        if (thread == nullptr) {
            thread = new OXF::OMThread("WinThread", 0, 32768, 500, true);
            thread->start();
        }
        ++requests;
        return thread;
    }
    void endWindowThread() override
    {
        if (ended) return;
        ended = true;
        if (thread) thread->endThread();
    }

    OXF::OMThread* thread = nullptr;
    bool ended = false;
    int requests = 0;
};

// Runs a function on its thread for each event it takes.
class OnThread : public OXF::OMReactive {
public:
    explicit OnThread(OXF::OMThread* thread) : OMReactive(thread) {}

    // Runs the action on the object's thread and waits until it has run; false when it could
    // not be sent or took longer than ten seconds. Even then it returns only after the action,
    // which may use what the caller holds.
    bool run(std::function<void()> action)
    {
        {
            std::lock_guard lock(m_mutex);
            m_action = std::move(action);
            m_done = false;
        }
        if (!send(new framework_testing::evProbe())) return false;
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_done; })) return true;
        m_changed.wait(lock, [&] { return m_done; });
        return false;
    }

    int rootTakeEvent() override
    {
        std::function<void()> action;
        {
            std::lock_guard lock(m_mutex);
            action = std::move(m_action);
        }
        if (action) action();
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        return OXF::IOxfReactive::eventConsumed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_action;
    bool m_done = false;
};

// The framework on a stepped tick, the file-access factory on a temporary data root and a
// trace controller. Tests write the configuration file, then call createManager; the thread
// manager is destroyed after the owners the test made, then the framework is cleaned up.
class ThreadManagerTest : public framework_testing::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The root lies in a folder of its own, so that what is just outside it is the
        // test's too.
        folder.emplace("qel-thm");
        base = folder->path();
        root = base / "root";
        std::filesystem::create_directory(root);
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(root));
        TCSI::setTraceController(&traces);
        testThreadName = testing_support::threadNameOf(host::currentThreadId());
    }
    void TearDown() override
    {
        owners.clear();
        if (created) THM::CThreadMgr::destroy();
        if (THMI::IWinThread::findInstance()) THMI::IWinThread::endInstance();
        FrameworkTest::TearDown();
        TCSI::setTraceController(nullptr);
        FSAI::IAbstractFactory::deleteInstance();
        folder.reset();
        // Creating the manager names the test's thread "Main".
        host::setThreadName(host::currentThreadId(), testThreadName);
    }

    void writeConfiguration(const std::vector<Entry>& entries, const std::string& fileName = "ThreadOwnerData.xml")
    {
        std::ofstream(root / fileName, std::ios::binary) << configurationText(entries);
    }
    THM::CThreadMgr& createManager()
    {
        THM::CThreadMgr::create(&configurationFile);
        created = true;
        return THM::CThreadMgr::instance();
    }
    // A registered owner that lives until the end of the test (or until dropped).
    Owner& registered(std::string name, std::uint32_t priority = 20, std::uint32_t stackSize = 0,
                      bool onWindowThread = false)
    {
        owners.push_back(std::make_unique<Owner>(std::move(name), priority, stackSize, onWindowThread));
        THM::CThreadMgr::instance().registerThreadOwner(owners.back().get());
        return *owners.back();
    }
    void drop(Owner& owner)
    {
        std::erase_if(owners, [&](const std::unique_ptr<Owner>& held) { return held.get() == &owner; });
    }

    std::optional<testing_support::TemporaryFolder> folder;
    std::filesystem::path base;
    std::filesystem::path root;
    testing_support::FakeTraceController traces;
    MAIN::CThreadConfigurationFile configurationFile;
    std::vector<std::unique_ptr<Owner>> owners;
    bool created = false;
    std::string testThreadName;
};

}  // namespace thread_manager_testing

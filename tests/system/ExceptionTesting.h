// Helpers of the exception tests: a handler that records each exception it is given (the
// operation, the exception's fields and the thread it ran on) and lets a test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "system/EXMI/CExceptionHandler.h"
#include "system/EXMI/CQELExceptions.h"

namespace exception_testing {

struct Seen {
    std::string operation;
    std::int32_t id;
    std::int32_t severity;
    std::string text;
    std::uint32_t thread;
};

// Records what it sees; "onException" for everything it does not override itself.
class Recording {
public:
    void note(const char* operation, EXMI::IException& e)
    {
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(Seen{operation, e.getId(), e.getSeverity(), e.getText(),
                                  OXF::getOSFactory()->getCurrentThreadId()});
        }
        m_changed.notify_all();
    }
    std::vector<Seen> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    // Waits up to ten seconds until this many exceptions have been seen.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_seen.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
};

// Sees every exception in onException.
class AllExceptions : public EXMI::CExceptionHandler, public Recording {
public:
    explicit AllExceptions(OXF::OMThread* thread) : CExceptionHandler(thread) {}
    ~AllExceptions() override { endHandling(); }  // tests destroy it on their own thread
    void onException(EXMI::IException& e) override { note("onException", e); }
};

// Sees only the kinds it overrides.
class SomeKinds : public EXMI::CExceptionHandler, public Recording {
public:
    explicit SomeKinds(OXF::OMThread* thread) : CExceptionHandler(thread) {}
    ~SomeKinds() override { endHandling(); }
    void onQEL_Info(EXMI::CQEL_Info& e) override { note("onQEL_Info", e); }
    void onQEL_MainDriveBlocked(EXMI::CQEL_MainDriveBlocked& e) override { note("onQEL_MainDriveBlocked", e); }
    void onQEL_LowMemory(EXMI::CQEL_LowMemory& e) override { note("onQEL_LowMemory", e); }
    void onQEL_OutOfMemory(EXMI::CQEL_OutOfMemory& e) override { note("onQEL_OutOfMemory", e); }
    void onQEL_MemoryPoolEmpty(EXMI::CQEL_MemoryPoolEmpty& e) override { note("onQEL_MemoryPoolEmpty", e); }
};

}  // namespace exception_testing

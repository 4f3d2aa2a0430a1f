// The thread manager: decides on which thread each thread owner runs, from the thread
// configuration (priority, stack size and event-queue capacity per owner name) that the reader
// it is created with reads; keeps the names of the process's threads and answers which thread
// has which name and priority. One process-wide instance; every operation runs under its lock.
//
//     THM::CThreadMgr::create(&reader);               // reads the configuration once
//     THM::CThreadMgr::instance().registerThreadOwner(manager);   // manager->getThread() is set
//     ...
//     THM::CThreadMgr::instance().unregisterThreadOwner(manager);
//     THM::CThreadMgr::destroy();
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/OXF/OMProtected.h"

namespace BTI {
class ITypedWriter;
}

namespace OXF {
class OMThread;
}

namespace THMI {
class IThreadOwner;
class IWorkingThread;
}  // namespace THMI

namespace THM {

class CConfigurationItem;
class CWorkingThread;
class IConfigurationReader;

class CThreadMgr : public OXF::OMProtected {
public:
    // The configuration file, as the report names it.
    static constexpr const char* configurationFileName = "ThreadOwnerData.xml";

    using ConfigurationMap = std::map<std::string, CConfigurationItem*>;

    // Creates the manager: names the calling thread "Main" and reads the configuration through
    // the reader (without one, none was found). A failed check when one exists.
    static void create(IConfigurationReader* reader = nullptr);
    // A failed check when none exists.
    static CThreadMgr& instance();
    static bool exists();
    // Deletes the worker threads (a failed check for one that still has owners; their
    // framework threads end at framework clean-up) and the manager; a failed check when none.
    static void destroy();

    // Gives the owner the window thread or a worker thread; a new worker thread is started.
    void registerThreadOwner(THMI::IThreadOwner* owner);
    // Takes the owner off its worker thread, which can then serve a later owner. Owners on the
    // window thread and owners without a thread are left alone.
    void unregisterThreadOwner(THMI::IThreadOwner* owner);
    // Enters a framework thread under a name: sets the OS priority of the name's configuration
    // (made up when missing) and names the OS thread.
    void registerThread(OXF::OMThread* thread, const char* name);
    // Names the calling OS thread and enters the name.
    void registerCurrentThread(const char* name);

    // The framework thread of that OS thread id, or null.
    OXF::OMThread* findThread(std::uint32_t osThreadId);
    // The calling thread's framework thread; a failed check when it is not a registered thread
    // or is the framework main thread.
    OXF::OMThread* getCurrentWorkingThread();
    // A worker thread's joined owner names, else the registered name, else "???".
    std::string getThreadName(std::uint32_t osThreadId);
    // The OS priority configured for the thread's name; a failed check when it has none.
    std::int32_t getPriority(std::uint32_t osThreadId);
    // The worker threads whose OS priority, taken as an unsigned 32-bit number, is at most the
    // limit (so negative OS priorities never count as low).
    std::vector<THMI::IWorkingThread*> getWorkingThreads(std::uint32_t limit);

    // Lists the owners that have no entry in the configuration, or tells that the file was not
    // found; true when there is something to report.
    bool reportMissingConfiguration(std::string& text);
    // For every worker thread, then every named thread: OS thread id and name.
    void writeThreadTable(BTI::ITypedWriter& writer);

    bool isConfigurationLoaded();

private:
    explicit CThreadMgr(IConfigurationReader* reader);
    ~CThreadMgr() override;
    CThreadMgr(const CThreadMgr&) = delete;
    CThreadMgr& operator=(const CThreadMgr&) = delete;

    // Reads the configuration and refuses the items the OS could not make a thread of.
    void loadConfiguration(IConfigurationReader& reader);
    // The item of the name; made from the owner's answers, or from the defaults without an
    // owner, and stored when missing.
    CConfigurationItem& getConfiguration(const std::string& name, const THMI::IThreadOwner* owner);
    // Names the OS thread and enters the name, and the framework thread when there is one.
    // Under the lock.
    void enterThread(OXF::OMThread* thread, std::uint32_t osThreadId, const std::string& name);

    bool m_configurationLoaded = false;
    std::map<std::uint32_t, std::string> m_threadNames;
    std::map<std::uint32_t, OXF::OMThread*> m_threads;
    ConfigurationMap m_configuration;
    std::map<std::uint32_t, CWorkingThread*> m_workingThreads;
};

}  // namespace THM

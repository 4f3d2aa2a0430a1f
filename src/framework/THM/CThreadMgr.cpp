/*
 * Gives thread owners a thread to run on and keeps the thread configuration, the workers and the
 * tables from OS thread id to thread and name. create comes first and destroy last, once the
 * workers have no owners left. An owner that registers gets the window thread, an idle worker or a
 * new one; a configuration item missing for its name is made up and stays in the map. Methods that
 * work on the maps hold the manager's own lock and call one another under it, so that lock must be
 * re-entrant.
 */
#include "framework/THM/CThreadMgr.h"

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CConfigurationItem.h"
#include "framework/THM/CWorkingThread.h"
#include "framework/THM/IConfigurationReader.h"
#include "framework/THM/TraceChannel.h"
#include "framework/THMI/IThreadOwner.h"
#include "framework/THMI/IWinThread.h"
#include "framework/UTIL/CInstanceSlot.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace THM {

namespace {

UTIL::CInstanceSlot<CThreadMgr> s_instance;

// Event-queue capacity for made-up items, because an owner is asked only for its priority and
// stack size.
constexpr std::uint32_t madeUpQueueSize = 100;
// Items beyond these are refused when the file is read: the OS could not make such a thread.
constexpr std::uint32_t maximumStackSize = 64u * 1024 * 1024;
constexpr std::uint32_t maximumEventQueueSize = 1000000;

std::uint32_t currentThreadId()
{
    return OXF::getOSFactory()->getCurrentThreadId();
}

}  // namespace

void CThreadMgr::create(IConfigurationReader* reader)
{
    QEL_ASSERT(s_instance.get() == nullptr);
    s_instance.set(new CThreadMgr(reader));
}

bool CThreadMgr::exists()
{
    return s_instance.get() != nullptr;
}

CThreadMgr& CThreadMgr::instance()
{
    CThreadMgr* manager = s_instance.get();
    QEL_ASSERT(manager != nullptr);
    return *manager;
}

void CThreadMgr::destroy()
{
    CThreadMgr* manager = s_instance.take();
    QEL_ASSERT(manager != nullptr);
    delete manager;
}

CThreadMgr::CThreadMgr(IConfigurationReader* reader)
{
    // The creating thread is entered with a name but no thread object, so this alone does not let
    // findThread find it.
    registerCurrentThread("Main");
    if (reader != nullptr) loadConfiguration(*reader);
}

CThreadMgr::~CThreadMgr()
{
    OXF::OMResourceGuard guard(*this);
    for (auto& [id, worker] : m_workingThreads) {
        QEL_ASSERT(!worker->hasOwners());
        delete worker;
    }
    for (auto& [name, item] : m_configuration) delete item;
    m_workingThreads.clear();
    m_configuration.clear();
    m_threads.clear();
    m_threadNames.clear();
}

void CThreadMgr::loadConfiguration(IConfigurationReader& reader)
{
    OXF::OMResourceGuard guard(*this);
    m_configurationLoaded = reader.read(m_configuration);
    for (auto entry = m_configuration.begin(); entry != m_configuration.end();) {
        const CConfigurationItem& item = *entry->second;
        // Both limits are inclusive: a stack size of 67108864 is kept, 67108865 is refused.
        if (item.getStackSize() <= maximumStackSize && item.getEventQueueSize() <= maximumEventQueueSize) {
            ++entry;
            continue;
        }
        QEL_TRACE(THM::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, configurationFileName,
                  ": entry '", UTIL::printable(entry->first), "' refused: StackSize ", item.getStackSize(), " EventQueueSize ",
                  item.getEventQueueSize());
        // The trace line still reads the item, so the delete comes after it. An owner of this name
        // later gets a made-up item.
        delete entry->second;
        entry = m_configuration.erase(entry);
    }
}

CConfigurationItem& CThreadMgr::getConfiguration(const std::string& name, const THMI::IThreadOwner* owner)
{
    OXF::OMResourceGuard guard(*this);
    // Indexing inserts a null for an unknown name, and the reference lets the new item land in
    // that same slot.
    CConfigurationItem*& item = m_configuration[name];
    if (item == nullptr) {
        // Made-up items keep the default origin, so reportMissingConfiguration lists them. Without
        // an owner the priority is 0, which registerThread turns into OS priority 2.
        item = owner ? new CConfigurationItem(owner->getPriority(), owner->getStackSize(), madeUpQueueSize)
                     : new CConfigurationItem(0, 0, madeUpQueueSize);
    }
    return *item;
}

void CThreadMgr::registerThreadOwner(THMI::IThreadOwner* owner)
{
    QEL_ASSERT(owner != nullptr);
    if (owner->runsOnWindowThread()) {
        // The holder may start the window thread, which registers itself: ask it unlocked.
        THMI::IWinThread* holder = THMI::IWinThread::findInstance();
        QEL_ASSERT(holder != nullptr);
        OXF::OMThread* windowThread = holder->getWindowThread();
        QEL_ASSERT(windowThread != nullptr);
        OXF::OMResourceGuard guard(*this);
        owner->setThread(windowThread);
        // Runs again for each window-thread owner; a repeat finds the same item and overwrites the
        // same entries.
        registerThread(windowThread, "WinThread");
        return;
    }

    OXF::OMResourceGuard guard(*this);
    const CConfigurationItem& item = getConfiguration(owner->getName(), owner);
    for (auto& [id, worker] : m_workingThreads) {
        // Every item reports itself as not shareable, so joinable stays false and a worker that
        // still has owners is passed over; an ownerless one is taken whatever its priority.
        const bool joinable = item.isShareable() && worker->isShareable() &&
                              worker->getOSPriority() == item.getOSPriority();
        if (worker->hasOwners() && !joinable) continue;
        worker->addOwner(owner, item);
        // A thread left by all its owners was taken off the thread map; it serves again.
        m_threads[id] = worker->getThread();
        return;
    }
    // No idle worker was found. The new one stays in m_workingThreads until the manager is
    // destroyed, even after its owner leaves.
    auto* worker = new CWorkingThread(owner, item);
    m_workingThreads[worker->getThreadId()] = worker;
    m_threads[worker->getThreadId()] = worker->getThread();
}

void CThreadMgr::unregisterThreadOwner(THMI::IThreadOwner* owner)
{
    QEL_ASSERT(owner != nullptr);
    OXF::OMResourceGuard guard(*this);
    // Nothing virtual is asked of the owner: it is usually in its destructor.
    OXF::OMThread* thread = owner->m_thread;
    if (thread == nullptr) return;
    for (auto& [id, worker] : m_workingThreads) {
        if (worker->getThread() != thread) continue;
        worker->removeOwner(owner);
        // Only the thread map forgets the worker: findThread no longer returns it, but
        // getThreadName still knows it and registerThreadOwner can reuse it.
        m_threads.erase(id);
        return;
    }
    // Not a worker thread: the window thread, which its owners do not give back.
    auto registered = m_threads.find(thread->getOSThreadId());
    QEL_ASSERT(registered != m_threads.end() && registered->second == thread);
}

void CThreadMgr::registerThread(OXF::OMThread* thread, const char* name)
{
    QEL_ASSERT(thread != nullptr);
    QEL_ASSERT(name != nullptr);
    OXF::OMResourceGuard guard(*this);
    const CConfigurationItem& item = getConfiguration(name, nullptr);
    thread->setPriority(item.getOSPriority());
    enterThread(thread, thread->getOSThreadId(), name);
}

void CThreadMgr::registerCurrentThread(const char* name)
{
    QEL_ASSERT(name != nullptr);
    OXF::OMResourceGuard guard(*this);
    enterThread(nullptr, currentThreadId(), name);
}

void CThreadMgr::enterThread(OXF::OMThread* thread, std::uint32_t osThreadId, const std::string& name)
{
    OSSI::IOSServiceMGR::getInstance().setThreadName(osThreadId, name.c_str());
    // A later registration of the same id replaces the name, while a null thread leaves an
    // existing thread entry alone.
    m_threadNames[osThreadId] = name;
    if (thread != nullptr) m_threads[osThreadId] = thread;
}

OXF::OMThread* CThreadMgr::findThread(std::uint32_t osThreadId)
{
    OXF::OMResourceGuard guard(*this);
    auto found = m_threads.find(osThreadId);
    return found != m_threads.end() ? found->second : nullptr;
}

OXF::OMThread* CThreadMgr::getCurrentWorkingThread()
{
    OXF::OMThread* thread = findThread(currentThreadId());
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    return thread;
}

std::string CThreadMgr::getThreadName(std::uint32_t osThreadId)
{
    OXF::OMResourceGuard guard(*this);
    // Workers are asked first, since registerThreadOwner does not enter their names in
    // m_threadNames.
    if (auto worker = m_workingThreads.find(osThreadId); worker != m_workingThreads.end()) {
        return worker->second->getName();
    }
    if (auto named = m_threadNames.find(osThreadId); named != m_threadNames.end()) return named->second;
    return "???";
}

std::int32_t CThreadMgr::getPriority(std::uint32_t osThreadId)
{
    OXF::OMResourceGuard guard(*this);
    auto item = m_configuration.find(getThreadName(osThreadId));
    QEL_ASSERT(item != m_configuration.end());
    return item->second->getOSPriority();
}

std::vector<THMI::IWorkingThread*> CThreadMgr::getWorkingThreads(std::uint32_t limit)
{
    OXF::OMResourceGuard guard(*this);
    std::vector<THMI::IWorkingThread*> selected;
    for (auto& [id, worker] : m_workingThreads) {
        // The cast makes negative priorities very large, -1 becoming 4294967295, so a limit of 1
        // selects 0 and 1 but neither 2 nor -1.
        if (static_cast<std::uint32_t>(worker->getOSPriority()) <= limit) selected.push_back(worker);
    }
    return selected;
}

bool CThreadMgr::reportMissingConfiguration(std::string& text)
{
    OXF::OMResourceGuard guard(*this);
    if (!m_configurationLoaded) {
        text = std::string("Configuration file '") + configurationFileName + "' not found";
        return true;
    }
    // The heading is set even when no name follows, so the return value, not the text, tells
    // whether something is missing.
    text = "Following Thread-Owners have no configuration:";
    bool missing = false;
    for (const auto& [name, item] : m_configuration) {
        if (item->isFromFile()) continue;
        text += "\n    - " + name;
        missing = true;
    }
    return missing;
}

void CThreadMgr::writeThreadTable(BTI::ITypedWriter& writer)
{
    OXF::OMResourceGuard guard(*this);
    // Pairs of id and name follow one another with no count and no mark between the two tables; an
    // id in both is written twice.
    for (const auto& [id, worker] : m_workingThreads) {
        writer.writeULong(id);
        writer.writeString(worker->getName());
    }
    for (const auto& [id, name] : m_threadNames) {
        writer.writeULong(id);
        writer.writeString(name);
    }
}

bool CThreadMgr::isConfigurationLoaded()
{
    OXF::OMResourceGuard guard(*this);
    return m_configurationLoaded;
}

}  // namespace THM

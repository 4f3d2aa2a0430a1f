/*
 * Takes in exception objects and the system's memory, abort and serial-buffer reports. An
 * exception is traced on the raiser's thread, a fatal one also leaves its cause and stops the
 * system, and then the registration server gets it as an event. The hooks are static functions
 * without an object, so they work through file-level atomics or look the manager up. The
 * constructor installs the pool, memory-watch and abort hooks and the destructor removes them; the
 * server exists only from doCreateSubSystem on, which must therefore run before handlers are
 * registered.
 */
#include "system/EXM/CExmMGR.h"

#include <cstdio>
#include <mutex>

#include "framework/MMU/CUntypedMemPool.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"
#include "io/IOPI/CExceptionHandlerRegistry.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "system/EXM/CRegistrationServer.h"
#include "system/EXM/TraceChannel.h"
#include "system/EXMI/CExceptionInfo.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IFatalErrorListener.h"
#include "system/SYM/CSystemMGR.h"

namespace EXM {

namespace {

using TCSI::Category::Default;
namespace Level = TCSI::Level;

// The process-wide state of the package; the hooks reach the manager through the instance.
constinit std::atomic<CExmMGR*> s_manager{nullptr};
// Not owned; null while nobody listens.
constinit std::atomic<EXMI::IFatalErrorListener*> s_listener{nullptr};
// True while onAbort does its reporting, so that an abort raised by that work returns at once.
constinit std::atomic<bool> s_inAbortHandler{false};
// Reporting low memory creates an event and may allocate, which could call the watch hook again;
// this flag ends such a nested call.
constinit std::atomic<bool> s_inMemoryWatchHook{false};
// This and the next flag are latches: the first report sets them and only a new manager clears
// them.
constinit std::atomic<bool> s_lowMemoryReported{false};
constinit std::atomic<bool> s_outOfMemoryReported{false};

constexpr std::size_t kReservedMessageLines = 30;
// Out of memory from this close below the limit on.
constexpr std::uint32_t kOutOfMemoryMargin = 100'000;

// The lines gathered for the listener; each report passes on the earlier ones as well.
struct MessageLines {
    std::mutex mutex;
    std::vector<std::string> lines;
};

MessageLines& messageLines()
{
    // Built on first use, so a report made during static initialisation already finds it.
    static MessageLines lines;
    return lines;
}

struct FatalCause {
    std::mutex mutex;
    std::string text;
};

FatalCause& fatalCause()
{
    // Function-local for the same reason as the message lines.
    static FatalCause cause;
    return cause;
}

// The first fatal cause is kept and said on the error stream, since the trace may go to a
// connected tool instead of the console.
void noteFatalCause(const std::string& text)
{
    FatalCause& cause = fatalCause();
    std::lock_guard lock(cause.mutex);
    // An empty text stands for "no cause yet", so later causes neither replace the first nor print
    // again.
    if (!cause.text.empty()) return;
    cause.text = text;
    std::fprintf(stderr, "qel: fatal error: %s; the machine stays stopped until qel is ended (SIGINT or SIGTERM)\n",
                 text.c_str());
    std::fflush(stderr);
}

// Appends the lines and hands all lines so far to the registered listener, if any.
void reportToListener(std::initializer_list<std::string> newLines)
{
    EXMI::IFatalErrorListener* listener = s_listener.load();
    // Without a listener the lines are dropped, not kept for one that registers later.
    if (listener == nullptr) return;
    MessageLines& lines = messageLines();
    std::lock_guard lock(lines.mutex);
    lines.lines.insert(lines.lines.end(), newLines);
    // The listener runs under the lock, so it must not cause another report on the same thread:
    // the mutex is not recursive.
    listener->report(lines.lines);
}

// Installed so that the OS service has a secondary handler that does nothing.
void noSecondaryHandler() {}

// Code 8, 19, 20 and 28 are shown by their owners and not traced here.
bool isTraced(std::int32_t id)
{
    // A false answer also keeps throwException from asking for a trace drain; handlers are still
    // notified.
    switch (id) {
    case EXMI::Kind::ConditionViolation:
    case EXMI::Kind::ThreadBreak:
    case EXMI::Kind::ThreadRunOut:
    case EXMI::Kind::MainDriveBlocked: return false;
    default: return true;
    }
}

std::int32_t traceLevelOf(std::int32_t severity)
{
    // A severity outside the three named ones is traced as Info.
    switch (severity) {
    case EXMI::Warning: return Level::Warning;
    case EXMI::Error: return Level::Error;
    case EXMI::Fatal: return Level::FatalError;
    default: return Level::Info;
    }
}

void listBusyParameters()
{
    // Both limits are inclusive: id 706 is still looked at, and 50 live objects are listed while
    // 49 are not.
    for (std::int32_t id = 0; id <= CExmMGR::lastListedParameterId; ++id) {
        const std::int32_t count = PARI::CParameter::getLiveCount(id);
        if (count >= CExmMGR::manyParameterObjects) {
            QEL_TRACE(EXM::traceChannel(), Level::Warning, Default, "Param: ", PARI::CParamInfo::getName(id),
                      " Instances: ", count);
        }
    }
}

// The comma expression registers the handler during static initialisation, before a manager
// exists; the handler looks the manager up on each call and then only traces if there is none.
[[maybe_unused]] const bool s_overflowHandlerEntered =
    (IOPI::CExceptionHandlerRegistry::registerHandler(1, &CExmMGR::onSerialBufferOverflow), true);

}  // namespace

// The process has one exception manager: its reports of memory are once per run.
CExmMGR::CExmMGR() : m_heapObserver(EXM::traceChannel().getHashId())
{
    // Published before the hooks are installed, because onMemoryWatch ignores calls while no
    // manager is set.
    s_manager.store(this);
    s_lowMemoryReported.store(false);
    s_outOfMemoryReported.store(false);
    {
        // A cause left by an earlier manager would otherwise block the first one of this run.
        FatalCause& cause = fatalCause();
        std::lock_guard lock(cause.mutex);
        cause.text.clear();
    }
    {
        MessageLines& lines = messageLines();
        std::lock_guard lock(lines.mutex);
        // Room is taken now, so that the list need not grow for its first 30 lines when memory is
        // already short.
        lines.lines.reserve(kReservedMessageLines);
    }
    setSubSystemInfo("EXM", 1, 0, 0);
    MMU::CUntypedMemPool::setLowHook(&CExmMGR::onMemoryPoolLow);
    MMU::CUntypedMemPool::setEmptyHook(&CExmMGR::onMemoryPoolEmpty);
    OSSI::IOSServiceMGR& service = OSSI::IOSServiceMGR::getInstance();
    service.setAbortHandler(&CExmMGR::onAbort);
    service.setSecondaryHandler(&noSecondaryHandler);
    OSSI::IOSServiceMGR::setMemoryWatchHook(&CExmMGR::onMemoryWatch);
}

CExmMGR::~CExmMGR()
{
    clearInstance(this);
    // A failed exchange overwrites its first argument, hence the local copy. The pointer is
    // cleared only if it still names this manager; from then on a memory-watch call returns
    // without touching it.
    CExmMGR* self = this;
    s_manager.compare_exchange_strong(self, nullptr);
    // The member is emptied before the server is deleted, so later loads read null.
    delete m_server.exchange(nullptr);
    MMU::CUntypedMemPool::setLowHook(nullptr);
    MMU::CUntypedMemPool::setEmptyHook(nullptr);
    OSSI::IOSServiceMGR& service = OSSI::IOSServiceMGR::getInstance();
    service.setAbortHandler(nullptr);
    service.setSecondaryHandler(nullptr);
    OSSI::IOSServiceMGR::setMemoryWatchHook(nullptr);
}

void CExmMGR::doCreateSubSystem()
{
    // The server takes its events on the manager's thread.
    m_server.store(new CRegistrationServer(getThread()));
}

bool CExmMGR::doResolveRelations()
{
    // Without this mark the server posts nothing on the bus. The server must already exist here.
    if (MSBI::IMsgBusMGR::getInstance() != nullptr) m_server.load()->setMsgBusAvailable(true);
    return true;
}

bool CExmMGR::doReadConfiguration()
{
    return true;
}

void CExmMGR::doInitialize(TokenPtr token)
{
    // A server that cannot start makes the whole initialisation step fail through the token.
    if (!m_server.load()->startBehavior()) token->fail();
}

void CExmMGR::doTerminate()
{
    // This only queues the terminate event; the server object lives on until the destructor.
    m_server.load()->stop();
}

void CExmMGR::onFatalError()
{
    reportToListener({"!!! Fatal Error !!!"});
}

bool CExmMGR::isMemoryLow()
{
    // Once the watch hook has set it, the flag stays true for the life of the manager.
    return m_memoryLow.load();
}

bool CExmMGR::registerHandler(EXMI::IExceptionHandler* handler)
{
    CRegistrationServer* server = m_server.load();
    QEL_ASSERT(server != nullptr);
    // The handler is entered when the server takes the event, so true does not mean that it is
    // already in the list.
    return server->registerHandler(handler);
}

void CExmMGR::registerFatalErrorListener(EXMI::IFatalErrorListener* listener)
{
    OXF::OMResourceGuard guard(m_lock);
    // There is one slot: a new listener replaces the former one.
    s_listener.store(listener);
}

void CExmMGR::throwException(EXMI::IException* exception)
{
    QEL_ASSERT(exception != nullptr);
    // This count, given back in the last line, keeps the exception valid during tracing and
    // hand-over; the queued event takes a count of its own.
    exception->addRef();
    const std::int32_t id = exception->getId();
    const std::int32_t severity = exception->getSeverity();
    const bool traced = isTraced(id);
    if (traced) {
        QEL_TRACE(EXM::traceChannel(), traceLevelOf(severity), Default, "Exception: ",
                  EXMI::CExceptionInfo::getNameOf(id), " Info: ", exception->getText());
        if (id == EXMI::Kind::MemoryPoolEmpty) listBusyParameters();
    }
    const bool fatal = severity == EXMI::Fatal;
    if (fatal) {
        // The cause is noted before the fatal state is raised, so whoever reacts to that state can
        // already read it.
        noteFatalCause(std::string("Exception: ") + EXMI::CExceptionInfo::getNameOf(id) + " Info: " + exception->getText());
        SYM::CSystemMGR::raiseFatalError();
    }
    if (CRegistrationServer* server = m_server.load()) {
        // Queued before the drain request, so the server takes the exception first.
        server->propagate(exception);
        if (traced && !fatal) server->drainTrace();
    } else if (traced && !fatal) {
        // Before doCreateSubSystem there is no server: the trace is drained directly on this
        // thread and no handler hears of the exception.
        if (TCSI::ITraceController* controller = TCSI::getTraceController()) controller->drain();
    }
    exception->release();
}

bool CExmMGR::unregisterHandler(EXMI::IExceptionHandler* handler)
{
    CRegistrationServer* server = m_server.load();
    QEL_ASSERT(server != nullptr);
    return server->unregisterHandler(handler);
}

void CExmMGR::unregisterFatalErrorListener(EXMI::IFatalErrorListener*)
{
    OXF::OMResourceGuard guard(m_lock);
    s_listener.store(nullptr);
}

void CExmMGR::releaseHandler(EXMI::IExceptionHandler* handler)
{
    // No assertion here, unlike in registerHandler: without a server there is no list that could
    // hold the handler.
    if (CRegistrationServer* server = m_server.load()) server->releaseHandler(handler);
}

void CExmMGR::onMemoryPoolLow(const char* poolName, std::int32_t freeCount)
{
    // Traced here as well, so the report shows even when no manager is there to take the
    // exception.
    QEL_TRACE(EXM::traceChannel(), Level::Warning, Default, "MemoryPoolLow: ", poolName);
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::findInstance()) {
        exm->throwException(new EXMI::CQEL_MemoryPoolLow(poolName, freeCount));
    }
}

// The pool has already fallen back to the heap: a warning, not a fatal error.
void CExmMGR::onMemoryPoolEmpty(const char* poolName, std::int32_t)
{
    QEL_TRACE(EXM::traceChannel(), Level::Warning, Default, "MemoryPoolEmpty: ", poolName);
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::findInstance()) {
        exm->throwException(new EXMI::CQEL_MemoryPoolEmpty(poolName));
    }
}

void CExmMGR::onSerialBufferOverflow()
{
    QEL_TRACE(EXM::traceChannel(), Level::Error, Default, "RS232 BufferOverflow");
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::findInstance()) {
        // Raised as Error, not Fatal, so the system keeps running.
        exm->throwException(new EXMI::CQEL_SerialBufferOverflow("RS232 BufferOverflow", EXMI::Error));
    }
}

void CExmMGR::onMemoryWatch(std::uint32_t limit, std::uint32_t excess)
{
    CExmMGR* manager = s_manager.load();
    // A null manager is tested first, so the flag is set only by a call that goes on to clear it.
    if (manager == nullptr || s_inMemoryWatchHook.exchange(true)) return;
    manager->m_memoryLow.store(true);
    CRegistrationServer* server = manager->m_server.load();
    // With a limit of 1,000,000, an excess of 900,000 still counts as low memory, and 900,001 as
    // out of memory.
    if (excess + kOutOfMemoryMargin > limit) {
        // The server is tested before the latch is set, so a call without a server does not use up
        // the single report. The exception itself is created later on the server's thread, outside
        // the allocator's hook.
        if (server != nullptr && !s_outOfMemoryReported.exchange(true)) server->reportLowMemory(true);
    } else {
        if (server != nullptr && !s_lowMemoryReported.exchange(true)) server->reportLowMemory(false);
    }
    s_inMemoryWatchHook.store(false);
}

bool CExmMGR::hasRunOutOfMemory()
{
    return s_outOfMemoryReported.load();
}

std::string CExmMGR::getFatalCause()
{
    // Returns a copy made under the lock; after an abort the text can also be the one noted by
    // onAbort.
    FatalCause& cause = fatalCause();
    std::lock_guard lock(cause.mutex);
    return cause.text;
}

void CExmMGR::onAbort(std::uint32_t programCounter, const char* threadName)
{
    if (s_inAbortHandler.exchange(true)) return;
    // A std::string must not be built from a null pointer, so a missing name becomes empty text.
    const std::string thread = threadName != nullptr ? threadName : "";
    // The listener and the error stream are served before the fatal state is raised, the trace
    // last.
    reportToListener({"ABORT handler called! Current Thread:", thread});
    noteFatalCause("ABORT handler called on thread " + thread);
    SYM::CSystemMGR::raiseFatalError();
    s_inAbortHandler.store(false);
    QEL_TRACE(EXM::traceChannel(), Level::FatalError, Default, "ABORT handler called:");
    QEL_TRACE(EXM::traceChannel(), Level::FatalError, Default, "current Thread: ", thread);
    QEL_TRACE(EXM::traceChannel(), Level::FatalError, Default, "current PC: ", programCounter);
}

}  // namespace EXM

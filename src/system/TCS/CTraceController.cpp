/*
 * Routes trace records either to a connected monitor tool or into the local log, and carries out
 * the tool's commands. Calls from other threads become events that the controller's own thread
 * takes in its statechart; callers that need the result wait on an event flag which the matching
 * action signals. A command on the current link leads from newStarting or Disconnected to
 * Connected, where the local log is dumped before getWriter hands out port writers. Connection
 * loss leads back to Disconnected, and m_link tells the present tool's commands from those of the
 * next.
 */
#include "system/TCS/CTraceController.h"

#include <cstdlib>
#include <utility>

#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CTraceWriter.h"
#include "framework/THM/CThreadMgr.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "system/TCS/CLogController.h"
#include "system/TCS/CLogToFileController.h"
#include "system/TCS/CLogToFileWriter.h"
#include "system/TCS/CLogWriter.h"
#include "system/TCS/MonitorProtocol.h"
#include "system/TCS/TCSEvents.h"
#include "system/TCS/TraceChannel.h"

namespace TCS {

namespace {

// Set while a failed check is being reported, on any thread.
std::atomic<bool> s_reportInProgress{false};

using namespace MonitorProtocol;

// One unsigned long of a command message; false when the message has no more.
bool readArgument(BTI::ITypedReader& in, std::uint32_t& value)
{
    // With 0 to 3 bytes left a four-byte value cannot be complete, so the read is refused. A
    // negative count is let through, and hasMore alone decides.
    const std::int32_t left = in.getBytesLeft();
    if (!in.hasMore() || (left >= 0 && left < 4)) return false;
    return in.readULong(value).hasMore();
}

// A new event from a free block of its pool, or null when every block is taken. The lock
// orders the check against the allocations of other posting threads.
template <class Event, class... Args>
Event* newFromFreeBlock(OSSI::CMutex& lock, Args&&... args)
{
    OSSI::CMutexGuard guard(lock);
    return Event::getPool().getFreeCount() != 0 ? new Event(std::forward<Args>(args)...) : nullptr;
}

}  // namespace

// The statechart as its rows: the reactions of Working hold in every leaf for the events the
// leaf does not take.
struct CTraceController::CChart : OXF::OMChartOf<CTraceController, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Working,         ROOT},
        {newStarting,     Working},
        {Disconnected,    Working},
        {Connected,       Working},
        {AssertionFailed, Working},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state       entry                   exit
        {newStarting,  &S::openStartWindow,    &S::closeStartWindow},
        {Disconnected, &S::enterDisconnected,  {}},
        {Connected,    &S::enterConnected,     {}},
    };
    // A failed check shows how leaf and parent rows share the work: in Connected it is recorded
    // and sent to the tool, and the reporter is released only by evTCSMonitorSent; in the other
    // leaves, AssertionFailed included, the Working row records it and signals at once. The
    // unguarded evTCSMonitorReceived row takes the event when hasCommand finds nothing to carry
    // out.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                      trigger                                guard            actions                                        target
        {newStarting,                  &S::m_startTimeout,                    {},              {},                                            Disconnected},
        {{newStarting, Disconnected},  evTCSMonitorReceived::eventId,         &S::hasCommand,  &S::connectWithCommand,                        Connected},
        {{newStarting, Disconnected},  evTCSMonitorReceived::eventId,         {},              {},                                            OXF::OMStay},
        {Connected,                    evTCSAssertionFailed::eventId,         {},              {&S::recordTakenFailure, &S::sendTakenFailure}, AssertionFailed},
        {Connected,                    evTCSConnectionFailed::eventId,        {},              {},                                            Disconnected},
        {{Connected, AssertionFailed}, evTCSMonitorReceived::eventId,         {},              &S::handleCommands,                            OXF::OMStay},
        {AssertionFailed,              evTCSMonitorSent::eventId,             {},              &S::releaseSentFailure,                        Connected},
        {Working,                      evTCSAssertionFailed::eventId,         {},              &S::recordTakenFailureAndSignal,               OXF::OMStay},
        {Working,                      evTCSInitLogToFileController::eventId, {},              &S::createLogToFile,                           OXF::OMStay},
        {Working,                      evTCSDrain::eventId,                   {},              &S::drainLog,                                  OXF::OMStay},
        {Working,                      evTCSLogSnapshot::eventId,             {},              &S::readTakenSnapshot,                         OXF::OMStay},
    };
};

CTraceController::CTraceController(OXF::OMThread* thread)
    : OMTableReactive(thread),
      m_assertionRecorded(OXF::getOSFactory()->createEventFlag()),
      m_drainDone(OXF::getOSFactory()->createEventFlag()),
      m_threadReport(OXF::getOSFactory()->createEventFlag()),
      m_snapshotDone(OXF::getOSFactory()->createEventFlag()),
      m_version(VER::makeSystemVersion())
{
    makeChart(CChart::table());
    OSSI::IOSServiceMGR::getInstance().setAbortHandler(&CTraceController::abortHandler);
    // The zero point from which getTime counts.
    OSSI::IOSServiceMGR::getCurrentTime(m_startTime);
    m_logController = new CLogController(&m_admin, thread);
}

CTraceController::~CTraceController()
{
    cancelTimeout(m_startTimeout);
    if (SPDI::ISerialProtokollMGR* protocol = SPDI::ISerialProtokollMGR::getInstance()) {
        // The exchange empties the member before the port is released, so a getWriter call that
        // loads it afterwards falls back to the local log.
        if (SPDI::IProtokollPort* port = m_monitorPort.exchange(nullptr)) protocol->releaseProtokollPort(port);
        if (SPDI::IProtokollPort* port = m_tracePort.exchange(nullptr)) protocol->releaseProtokollPort(port);
    }
    delete m_logController;
    delete m_logToFile.exchange(nullptr);
    delete m_snapshotDone;
    delete m_threadReport;
    delete m_drainDone;
    delete m_assertionRecorded;
}

bool CTraceController::isFailurePending()
{
    // An event occupies its pool block from its creation until it is deleted, so a loss counts as
    // pending before the statechart has taken it.
    return evTCSConnectionFailed::getPool().getUsedCount() != 0;
}

// --- ITraceController ---------------------------------------------------------------------

void CTraceController::drain()
{
    // This thread would wait for an event that only it can take, so it writes the buffer directly.
    if (isOnOwnThread()) {
        m_logController->writeBuffer();
        return;
    }
    evTCSDrain* event = newFromFreeBlock<evTCSDrain>(m_postLock);
    // Reset before the send; the other way round it could wipe out the signal for this very event.
    m_drainDone->reset();
    // With every drain block taken, drains are queued already: wait for one of them.
    if (event != nullptr) {
        const bool queued = send(event);
        QEL_ASSERT(queued);
    }
    // The wait is bounded, so the caller goes on after waitMs even if the buffer has not been
    // written yet.
    m_drainDone->wait(waitMs);
}

void CTraceController::logSnapshot(std::vector<CTraceRecord>& records)
{
    if (isOnOwnThread()) {
        m_logController->readSnapshot(records);
        return;
    }
    // There is one done flag for all callers, so only one snapshot from another thread may be
    // under way at a time.
    OSSI::CMutexGuard one(m_snapshotLock);
    m_snapshotDone->reset();
    const bool queued = send(new evTCSLogSnapshot(records));
    QEL_ASSERT(queued);
    // No time limit here: the trace thread fills the caller's own vector, which must stay alive
    // until readTakenSnapshot has signalled.
    m_snapshotDone->wait(OXF::OMOSEventFlag::waitForever);
}

TCSI::CTraceWriterPtr CTraceController::createFileWriter(const char* fileName)
{
    // Until createLogToFile has run the controller is null, and the writer drops its line on
    // release.
    return TCSI::CTraceWriterPtr(new CLogToFileWriter(fileName, getLogToFileController()));
}

TCSI::CTraceWriterPtr CTraceController::createLogWriter()
{
    return TCSI::CTraceWriterPtr(new CLogWriter(*m_logController));
}

TCSI::CTraceWriterPtr CTraceController::getWriter()
{
    SPDI::IProtokollPort* port = m_tracePort.load(std::memory_order_acquire);
    // The pending check diverts records to the local log as soon as a loss is reported, while
    // m_connected still says true until the event is handled.
    if (isConnected() && port != nullptr && !isFailurePending()) return port->getLinkWriter(m_link.load());
    return createLogWriter();
}

void CTraceController::splitTime(const OSSI::CTimeValue& elapsed, std::int32_t& seconds, std::int32_t& milliseconds)
{
    // Fractions of a millisecond are cut off: 2 s and 345678 microseconds give 2 and 345.
    seconds = static_cast<std::int32_t>(elapsed.seconds);
    milliseconds = static_cast<std::int32_t>(elapsed.microseconds / 1000);
}

void CTraceController::getTime(std::int32_t& seconds, std::int32_t& milliseconds)
{
    OSSI::CTimeValue now;
    OSSI::CTimeValue elapsed;
    OSSI::IOSServiceMGR::getCurrentTime(now);
    OSSI::IOSServiceMGR::getTimeDifference(m_startTime, now, elapsed);
    splitTime(elapsed, seconds, milliseconds);
}

bool CTraceController::isLogToFileEnabled()
{
    // Null until the event sent by openStartWindow has been taken; logging into files counts as
    // disabled till then.
    const CLogToFileController* logToFile = getLogToFileController();
    return logToFile != nullptr && logToFile->isEnabled();
}

void CTraceController::onAssertionFailed(std::uint32_t threadId, const char* sourceFile, std::int32_t line)
{
    // A check that fails while another is being reported returns at once and is not recorded. This
    // also stops a check failing inside the reporting from starting a report of its own.
    if (s_reportInProgress.exchange(true)) return;
    if (isOnOwnThread()) {
        // The trace thread cannot wait for itself: record at once.
        m_logController->recordAssertion(threadId, sourceFile, line);
    } else {
        auto* event = newFromFreeBlock<evTCSAssertionFailed>(m_postLock, threadId, sourceFile, line);
        // Must come before the send, or the signal for this event could be lost.
        m_assertionRecorded->reset();
        if (event != nullptr) {
            if (send(event)) {
                // Outside Connected the signal follows the recording; in Connected it follows the
                // sent notice for the report. After waitMs the failing thread goes on in either
                // case.
                m_assertionRecorded->wait(waitMs);
            } else {
                delete event;
            }
        }
    }
    s_reportInProgress.store(false);
}

void CTraceController::waitForThreadReport()
{
    // Signalled once a cmdThreadReport has been handled, and on entering Disconnected, so that a
    // caller is not held up for a tool that is not there.
    m_threadReport->wait(waitMs);
}

void CTraceController::abortHandler(std::uint32_t line, const char* file)
{
    {
        // The use keeps the installed controller from being deleted during the report, and its
        // scope ends before the process is aborted.
        TCSI::CTraceControllerUse controller;
        if (controller) controller->onAssertionFailed(abortThreadId, file, static_cast<std::int32_t>(line));
    }
    std::abort();
}

// --- protocol callbacks -------------------------------------------------------------------

void CTraceController::onConnectionFailed()
{
    evTCSConnectionFailed* event = nullptr;
    {
        OSSI::CMutexGuard guard(m_postLock);
        // Both ports can report the same loss, so the number of waiting events is capped. Check
        // and allocation share the lock; otherwise two threads could both pass the check and
        // exceed the cap.
        if (evTCSConnectionFailed::getPool().getUsedCount() < maximumPendingFailures) event = new evTCSConnectionFailed;
    }
    if (event != nullptr && !send(event)) delete event;
}

void CTraceController::onMonitorReceived()
{
    nudgeCommands();
}

void CTraceController::onMonitorSent()
{
    // Only the send of a failure report matters.
    if (!m_awaitingSent.load()) return;
    auto* event = newFromFreeBlock<evTCSMonitorSent>(m_postLock);
    if (event != nullptr && !send(event)) delete event;
}

void CTraceController::nudgeCommands()
{
    // One event takes every command waiting, so one waiting event is enough.
    if (m_commandsNudged.exchange(true)) return;
    auto* event = newFromFreeBlock<evTCSMonitorReceived>(m_postLock);
    if (event == nullptr || !send(event)) {
        delete event;
        // Nothing is on its way now, so the flag is lowered again; left raised, it would suppress
        // the nudge for every later command.
        m_commandsNudged.store(false);
    }
}

// --- monitor commands ---------------------------------------------------------------------

bool CTraceController::nextCommand(SPDI::CReaderPtr& message, std::uint32_t& link)
{
    SPDI::IProtokollPort* monitor = m_monitorPort.load(std::memory_order_acquire);
    QEL_ASSERT(monitor != nullptr);
    for (;;) {
        // A command kept by hasCommand or carryOutWaiting is older than those in the port and has
        // to go first.
        message = m_nextCommand;
        link = m_nextCommandLink;
        m_nextCommand = nullptr;
        if (message.isNull()) message = monitor->getReaderAndLink(link);
        if (message.isNull()) return false;
        // Only commands of the port's current link count. With links 3, 3, 4 waiting and 4
        // current, the first two are dropped and counted and the third is returned.
        if (link == monitor->getLink()) return true;
        ++m_droppedCommands;  // its tool has gone
    }
}

void CTraceController::traceDropped()
{
    // Drops are counted in nextCommand and traced here once per pass, giving one line for the
    // whole batch.
    if (m_droppedCommands == 0) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::In, m_droppedCommands,
              " monitor commands of a tool that has gone dropped");
    m_droppedCommands = 0;
}

bool CTraceController::hasCommand()
{
    // Lowered before the port is read: a command arriving from now on posts a new event, and one
    // that arrived earlier is found below. Lowering it after the read could leave a command
    // without an event.
    m_commandsNudged.store(false);
    SPDI::CReaderPtr message;
    std::uint32_t link = 0;
    if (!nextCommand(message, link)) {
        traceDropped();
        return false;
    }
    // The guard has already removed the command from the port, so it is kept for
    // connectWithCommand, the action of the same transition.
    m_nextCommand = message;
    m_nextCommandLink = link;
    return true;
}

void CTraceController::connectWithCommand()
{
    const SPDI::CReaderPtr message = m_nextCommand;
    m_nextCommand = nullptr;
    // From here on this tool is the present one; its link is needed by the dump in enterConnected
    // and by the comparison in carryOutWaiting.
    m_link.store(m_nextCommandLink);
    carryOut(*message.get(), m_nextCommandLink);
    // Further commands wait for enterConnected, which carries them out after the log dump.
    m_commandsFollow = true;
}

void CTraceController::handleCommands()
{
    // Lowered before the reading for the same reason as in hasCommand.
    m_commandsNudged.store(false);
    carryOutWaiting();
}

void CTraceController::carryOutWaiting()
{
    SPDI::CReaderPtr message;
    std::uint32_t link = 0;
    while (nextCommand(message, link)) {
        // Example: m_link is 3 and a command with link 4 arrives before the loss of 3 was handled.
        // It is put back, enterDisconnected nudges again, and connectWithCommand then makes 4 the
        // current link.
        if (link != m_link.load()) {
            // The next tool: its commands wait until the old link's loss has been handled.
            m_nextCommand = message;
            m_nextCommandLink = link;
            break;
        }
        carryOut(*message.get(), link);
    }
    traceDropped();
}

void CTraceController::carryOut(BTI::ITypedReader& in, std::uint32_t link)
{
    std::uint32_t command = commandCount;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // All arguments are read before anything is carried out, so an incomplete message changes no
    // level and gets no reply.
    bool complete = readArgument(in, command);
    if (complete && command == cmdSetLevel) complete = readArgument(in, first) && readArgument(in, second);
    if (complete && command == cmdSetAllLevels) complete = readArgument(in, first);
    if (!complete) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, "monitor command refused: incomplete");
        return;
    }
    if (command >= commandCount) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, "monitor command refused: unknown command ",
                  command);
        return;
    }

    SPDI::CWriterPtr out = m_monitorPort.load(std::memory_order_acquire)->getLinkWriter(link);
    BTI::ITypedWriter& reply = *out.get();
    switch (command) {
    case cmdConnect:
        // The answer to a connect has three parts, each flushed on its own: channels with the
        // version, threads, observables.
        writeChannels(reply, m_version, m_admin);
        reply.flush();
        writeThreads(reply);
        reply.flush();
        writeObservables(reply);
        reply.flush();
        break;
    case cmdObservables:
        writeObservables(reply);
        reply.flush();
        break;
    case cmdReactives:
        writeReactives(reply);
        reply.flush();
        break;
    case cmdSetLevel:
        // The unsigned argument is taken back as a signed level, so 4294967295 means -1, matching
        // writeChannels.
        m_admin.setLevel(first, static_cast<std::int32_t>(second));
        break;
    case cmdSetAllLevels:
        m_admin.setAllLevels(static_cast<std::int32_t>(first));
        break;
    case cmdResetLevels:
        m_admin.resetLevels();
        break;
    case cmdThreadReport:
        sendThreadReport();
        // Signalled even when sendThreadReport had nothing to send, so that waitForThreadReport
        // does not sit out its full time.
        m_threadReport->signal();
        break;
    case cmdDumpLog:
        sendDumpWithBanners();
        break;
    case cmdAlive:
        writeAlive(reply);
        reply.flush();
        break;
    default:
        break;
    }
}

void CTraceController::sendThreadReport()
{
    SPDI::IProtokollPort* port = m_tracePort.load(std::memory_order_acquire);
    std::string text;
    if (port == nullptr || !traceChannel().isEnabled(TCSI::Level::Warning)) return;
    if (!THM::CThreadMgr::instance().reportMissingConfiguration(text)) return;
    // Written straight to the trace port: when this is the command that connects the tool,
    // m_connected is still false and getWriter would choose the local log.
    TCSI::CTraceWriter record(traceChannel().getHashId(), TCSI::Level::Warning, TCSI::Category::Default,
                              port->getLinkWriter(m_link.load()));
    record.writeString(text);
}

void CTraceController::sendLogDump()
{
    SPDI::IProtokollPort* port = m_tracePort.load(std::memory_order_acquire);
    if (port == nullptr) return;
    SPDI::CWriterPtr dump = port->getLinkWriter(m_link.load());
    m_logController->dumpTo(*dump.get());
}

void CTraceController::sendDumpWithBanners()
{
    SPDI::IProtokollPort* port = m_tracePort.load(std::memory_order_acquire);
    if (port == nullptr) return;
    {
        // The scope ends the first banner's writer before the dump begins, which keeps banner,
        // dump and end banner in order.
        TCSI::CTraceWriter banner(traceChannel().getHashId(), TCSI::Level::Info, TCSI::Category::Master,
                                  port->getLinkWriter(m_link.load()));
        writeDumpBanner(banner);
    }
    sendLogDump();
    TCSI::CTraceWriter banner(traceChannel().getHashId(), TCSI::Level::Info, TCSI::Category::Master,
                              port->getLinkWriter(m_link.load()));
    writeDumpEndBanner(banner);
}

// --- statechart ---------------------------------------------------------------------------

void CTraceController::openStartWindow()
{
    // Sent as an event so that the log-to-file controller is created when this controller's thread
    // takes it, not during the entry action itself.
    const bool queued = send(new evTCSInitLogToFileController);
    QEL_ASSERT(queued);
    m_startTimeout = scheduleTimeout(startWindowMs, nullptr);
}

void CTraceController::closeStartWindow()
{
    // An exit action, so it runs both when a tool connects within the window and when the timeout
    // itself ends it.
    cancelTimeout(m_startTimeout);
}

// Also entered when the start window runs out without a tool. Levels set by a tool do not outlast
// its connection. The nudge for a kept command is needed because the event that announced it has
// already been used up.
void CTraceController::enterDisconnected()
{
    m_admin.resetLevels();
    m_threadReport->signal();
    m_connected.store(false, std::memory_order_release);
    // A command of the next tool was kept for now.
    if (!m_nextCommand.isNull()) nudgeCommands();
}

void CTraceController::enterConnected()
{
    // The dump comes before m_connected is raised: until then other threads still get log writers,
    // so their new records do not overtake the older ones on the port. With a loss already pending
    // the dump is left out and the records stay in the log.
    if (!isFailurePending()) sendLogDump();
    m_connected.store(true, std::memory_order_release);
    // Set only on the way in through connectWithCommand; on the return from AssertionFailed it is
    // false and no commands are read here.
    if (m_commandsFollow) {
        m_commandsFollow = false;
        carryOutWaiting();
    }
}

void CTraceController::recordTakenFailure()
{
    const auto& failure = OXF::takenEvent<evTCSAssertionFailed>(*this);
    m_logController->recordAssertion(failure.threadId, failure.file.c_str(), failure.line);
}

void CTraceController::recordTakenFailureAndSignal()
{
    recordTakenFailure();
    m_assertionRecorded->signal();
}

void CTraceController::sendTakenFailure()
{
    SPDI::IProtokollPort* monitor = m_monitorPort.load(std::memory_order_acquire);
    if (monitor == nullptr) return;
    const auto& failure = OXF::takenEvent<evTCSAssertionFailed>(*this);
    // Raised before the report is written, because onMonitorSent ignores a sent notice that finds
    // it down, and the notice may come from another thread right after the writing.
    m_awaitingSent.store(true);
    SPDI::CWriterPtr out = monitor->getLinkWriter(m_link.load());
    writeAssertionFailed(*out.get(), failure.threadId, failure.file.c_str(), failure.line);
}

void CTraceController::releaseSentFailure()
{
    // Sent notices for ordinary replies are ignored again from here on, and the thread waiting in
    // onAssertionFailed may continue.
    m_awaitingSent.store(false);
    m_assertionRecorded->signal();
}

void CTraceController::createLogToFile()
{
    // A repeated event keeps the existing controller, to which writers may already hold pointers.
    if (getLogToFileController() != nullptr) return;
    auto* logToFile = new CLogToFileController(getThread());
    // The release store publishes the fully constructed object to threads that create file
    // writers.
    m_logToFile.store(logToFile, std::memory_order_release);
    logToFile->startBehavior();
}

void CTraceController::drainLog()
{
    m_logController->writeBuffer();
    // Signalled only after the write, since the caller in drain takes it to mean that the buffer
    // is out.
    m_drainDone->signal();
}

void CTraceController::readTakenSnapshot()
{
    m_logController->readSnapshot(OXF::takenEvent<evTCSLogSnapshot>(*this).records);
    // From here on the vector belongs to the waiting caller again and must not be touched.
    m_snapshotDone->signal();
}

bool CTraceController::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Clearing the pointer keeps closeStartWindow and the destructor from cancelling a timeout
    // that no longer exists; the result tells whether it was this controller's own.
    if (timeout != m_startTimeout) return false;
    m_startTimeout = nullptr;
    return true;
}

}  // namespace TCS

/*
 * Runs a fixed chain of queries as a state chart, with one query outstanding at a time. execute()
 * queues the first one while the chart still rests in versionsIdle; each later one is queued by
 * the row that takes the previous answer or the end of the pause. The queries report through the
 * IKMTFootCB methods, which only turn the reports into events. A done event does not say which
 * query it belongs to, so the current state alone decides what comes next. Success ends in
 * sendCommandDone and failure in reportFailure; both inform the stored client and then call
 * finish().
 */
#include "machine/ASL/CGetServiceInfo.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CCommandRunner.h"
#include "machine/ASL/KmtQueries.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CGetServiceInfo::CChart : OXF::OMChartOf<CGetServiceInfo, CChart> {
    // Keep the order of the children: where no OMDefault row names the starting substate, as for
    // kVersionsIdle and kGettingNumbers, the one meant to be entered first (kIdle, kPause) is
    // listed first.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWorking,                   kRoot},
        {kVersionsIdle,              kWorking},
        {kIdle,                      kVersionsIdle},
        {kSendingCommandFailed,      kVersionsIdle},
        {kGettingVersions,           kWorking},
        {kGettingApplicationVersion, kGettingVersions},
        {kGettingHardwareVersion,    kGettingVersions},
        {kGettingNumbers,            kWorking},
        {kPause,                     kGettingNumbers},
        {kGettingSerialNumber,       kGettingNumbers},
        {kGettingChassisNumber,      kGettingNumbers},
        {kGettingProductionDate,     kGettingNumbers},
        {kTerminationPrepared,       kRoot},
    };
    // An exit action runs before the action of the row, so the timer of kPause is stopped before
    // the next query is queued. A failure is reported on entry to kSendingCommandFailed, so the
    // rows leading there need no action of their own.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                entry                      exit
        {kVersionsIdle,         &S::enterVersionsIdle,     {}},
        {kSendingCommandFailed, &S::reportFailure,         {}},
        {kGettingVersions,      &S::enterGettingVersions,  {}},
        {kGettingNumbers,       &S::enterGettingNumbers,   {}},
        {kPause,                &S::startPause,            &S::stopPolling},
    };
    static constexpr std::int16_t done = evASLCommandDone::eventId;
    static constexpr OXF::OMTrigger<S> failed{evASLCommandFailed::eventId, evASLCommandTimeout::eventId};
    // kVersionsIdle includes kSendingCommandFailed, so a new run can start right after a failed
    // one. Example: 'H' times out in kGettingHardwareVersion, the failed row of kGettingVersions
    // takes it and the client hears commandFailed; the done of the next run's 'B' then leads from
    // kSendingCommandFailed into kGettingVersions. No row leaves kTerminationPrepared.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                    trigger                           guard  actions                       target
        {kWorking,                   evASLDoPrepareTerminate::eventId, {},    {},                           kTerminationPrepared},
        {kVersionsIdle,              done,                             {},    {},                           kGettingVersions},
        {kVersionsIdle,              failed,                           {},    {},                           kSendingCommandFailed},
        {kGettingVersions,           OXF::OMDefault,                   {},    &S::queueApplicationVersion,  kGettingApplicationVersion},
        {kGettingApplicationVersion, done,                             {},    &S::queueHardwareVersion,     kGettingHardwareVersion},
        {kGettingHardwareVersion,    done,                             {},    {},                           kGettingNumbers},
        {kGettingVersions,           failed,                           {},    {},                           kSendingCommandFailed},
        {kPause,                     evASLTimeElapsed::eventId,        {},    &S::queueChassisNumber,       kGettingSerialNumber},
        {kGettingSerialNumber,       done,                             {},    &S::queueSerialNumber,        kGettingChassisNumber},
        {kGettingChassisNumber,      done,                             {},    &S::queueProductionDate,      kGettingProductionDate},
        {kGettingProductionDate,     done,                             {},    &S::sendCommandDone,          kIdle},
        // The pause waits for its time only.
        {OXF::OMSources{kGettingSerialNumber, kGettingChassisNumber, kGettingProductionDate}, failed, {}, {}, kSendingCommandFailed},
    };
};

CGetServiceInfo::CGetServiceInfo(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : OMReactive(thread), CKmtCommand(reader, writer)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

CGetServiceInfo::~CGetServiceInfo()
{
    // Destruction during the pause would otherwise leave a periodic timer running for a receiver
    // that is gone.
    stop();
}

void CGetServiceInfo::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    // Queued directly, without an event: the chart moves only when the answer to 'B' arrives.
    queueVersion('B', "gettingBootloaderVersion");
}

void CGetServiceInfo::commandDone()
{
    sendOrFail(new evASLCommandDone);
}

void CGetServiceInfo::commandFailed()
{
    sendOrFail(new evASLCommandFailed);
}

void CGetServiceInfo::commandTimeout()
{
    sendOrFail(new evASLCommandTimeout);
}

void CGetServiceInfo::pageSizeIs(std::int32_t)
{
    // No query queued here asks for a page size, so such a report is a programming error.
    QEL_ASSERT(false);
}

void CGetServiceInfo::receive(const MSGI::CMsgTimer&)
{
    // Only kPause has a row for this event; a tick that is still under way when the pause ends
    // changes nothing.
    sendOrFail(new evASLTimeElapsed);
}

void CGetServiceInfo::startPolling(std::uint32_t periodMs)
{
    trace(TCSI::Level::Info, "CGetServiceInfo::startPolling ", periodMs, " ms");
    // The timer repeats, but one tick is enough: taking it leaves kPause, whose exit action stops
    // the timer.
    startPeriodic(periodMs);
}

void CGetServiceInfo::stopPolling()
{
    trace(TCSI::Level::Info, "CGetServiceInfo::stopPolling");
    stop();
}

void CGetServiceInfo::queue(CKmtCommand* query, const char* name)
{
    // The runner and the query pointers start as null, so their setters must be called before
    // execute().
    QEL_ASSERT(m_runner != nullptr && query != nullptr);
    trace(TCSI::Level::Info, name);
    m_runner->addCommand(query, this);
}

void CGetServiceInfo::queueVersion(char letter, const char* name)
{
    // The letter belongs to the class, not to one query, and the same query object serves 'B', 'E'
    // and 'H'. The next letter may therefore be set only after the previous version query has
    // reported, which the chart ensures.
    CGetVersion::setVersionLetter(letter);
    queue(m_version, name);
}

void CGetServiceInfo::enterVersionsIdle()
{
    trace(TCSI::Level::Info, "versionsIdle");
}

void CGetServiceInfo::reportFailure()
{
    trace(TCSI::Level::Error, "KMT-Command execution command CGetServiceInfo failed.");
    if (m_client != nullptr) m_client->commandFailed();
    finish();
}

void CGetServiceInfo::enterGettingVersions()
{
    trace(TCSI::Level::Info, "gettingVersions");
}

void CGetServiceInfo::enterGettingNumbers()
{
    trace(TCSI::Level::Info, "gettingNumbers");
}

// The number states are named one ahead of the query they wait for.
void CGetServiceInfo::queueChassisNumber()
{
    queue(m_chassisNumber, "gettingChassisNumber");
}

void CGetServiceInfo::queueSerialNumber()
{
    queue(m_serialNumber, "gettingSerialNumber");
}

void CGetServiceInfo::queueProductionDate()
{
    queue(m_productionDate, "gettingProductionDate");
}

void CGetServiceInfo::sendCommandDone()
{
    trace(TCSI::Level::Info, "sendCommandDone");
    if (m_client != nullptr) m_client->commandDone();
    finish();
}

}  // namespace ASL

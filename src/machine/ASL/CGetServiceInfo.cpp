#include "machine/ASL/CGetServiceInfo.h"

#include "framework/OXF/OMStateTree.h"
#include "framework/OXF/OXF.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CCommandRunner.h"
#include "machine/ASL/KmtQueries.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CGetServiceInfo::CStates : OXF::TStateTree<CGetServiceInfo> {
    explicit CStates(CGetServiceInfo& o)
        : TStateTree(o, {{kRoot, -1, true},
                         {kWorking, kRoot, true},
                         {kVersionsIdle, kWorking, true},
                         {kIdle, kVersionsIdle, false},
                         {kSendingCommandFailed, kVersionsIdle, false},
                         {kGettingVersions, kWorking, true},
                         {kGettingApplicationVersion, kGettingVersions, false},
                         {kGettingHardwareVersion, kGettingVersions, false},
                         {kGettingNumbers, kWorking, true},
                         {kPause, kGettingNumbers, false},
                         {kGettingSerialNumber, kGettingNumbers, false},
                         {kGettingChassisNumber, kGettingNumbers, false},
                         {kGettingProductionDate, kGettingNumbers, false},
                         {kTerminationPrepared, kRoot, false}})
    {
    }
};

CGetServiceInfo::CGetServiceInfo(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : OMReactive(thread), CKmtCommand(reader, writer), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root());
}

CGetServiceInfo::~CGetServiceInfo()
{
    stop();
}

void CGetServiceInfo::start(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CGetServiceInfo::prepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

void CGetServiceInfo::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    queueVersion('B', "gettingBootloaderVersion");
}

bool CGetServiceInfo::isIn(State state) const
{
    return m_states->isIn(state);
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
    QEL_ASSERT(false);
}

void CGetServiceInfo::receive(const MSGI::CMsgTimer&)
{
    sendOrFail(new evASLTimeElapsed);
}

void CGetServiceInfo::startPolling(std::uint32_t periodMs)
{
    trace(TCSI::Level::Info, "CGetServiceInfo::startPolling ", periodMs, " ms");
    startPeriodic(periodMs);
}

void CGetServiceInfo::stopPolling()
{
    trace(TCSI::Level::Info, "CGetServiceInfo::stopPolling");
    stop();
}

void CGetServiceInfo::queue(CKmtCommand* query, const char* name)
{
    QEL_ASSERT(m_runner != nullptr && query != nullptr);
    trace(TCSI::Level::Info, name);
    m_runner->addCommand(query, this);
}

void CGetServiceInfo::queueVersion(char letter, const char* name)
{
    CGetVersion::setVersionLetter(letter);
    queue(m_version, name);
}

void CGetServiceInfo::entryAction(int state)
{
    switch (state) {
    case kVersionsIdle: trace(TCSI::Level::Info, "versionsIdle"); break;
    case kSendingCommandFailed:
        trace(TCSI::Level::Error, "KMT-Command execution command CGetServiceInfo failed.");
        if (m_client != nullptr) m_client->commandFailed();
        finish();
        break;
    case kGettingVersions: trace(TCSI::Level::Info, "gettingVersions"); break;
    case kGettingNumbers: trace(TCSI::Level::Info, "gettingNumbers"); break;
    case kPause: startPolling(kPauseMs); break;
    default: break;
    }
}

void CGetServiceInfo::exitAction(int state)
{
    if (state == kPause) stopPolling();
}

int CGetServiceInfo::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->state(kWorking).enterDefault();
    case kWorking: return m_states->state(kVersionsIdle).enterDefault();
    case kVersionsIdle: return m_states->state(kIdle).enterDefault();
    case kGettingVersions:
        queueVersion('E', "gettingApplicationVersion");
        return m_states->state(kGettingApplicationVersion).enterDefault();
    default: return m_states->state(kPause).enterDefault();
    }
}

int CGetServiceInfo::toIdle(int leaf)
{
    const int phase = m_states->isIn(kVersionsIdle) ? kVersionsIdle : m_states->isIn(kGettingVersions) ? kGettingVersions : kGettingNumbers;
    return m_states->transit(phase, leaf);
}

int CGetServiceInfo::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const bool done = is(evASLCommandDone::eventId);
    const bool failed = is(evASLCommandFailed::eventId) || is(evASLCommandTimeout::eventId);
    switch (state) {
    case kWorking:
        if (is(evASLDoPrepareTerminate::eventId)) return m_states->transit(kWorking, kTerminationPrepared);
        return 0;
    case kVersionsIdle:
        if (done) return m_states->transit(kVersionsIdle, kGettingVersions);
        if (failed) return toIdle(kSendingCommandFailed);
        return 0;
    case kGettingApplicationVersion:
        if (done) {
            m_states->state(kGettingApplicationVersion).exitState();
            queueVersion('H', "gettingHardwareVersion");
            return m_states->enter(kGettingHardwareVersion);
        }
        break;
    case kGettingHardwareVersion:
        if (done) return m_states->transit(kGettingVersions, kGettingNumbers);
        break;
    case kPause:
        if (!is(evASLTimeElapsed::eventId)) return 0;
        m_states->state(kPause).exitState();
        queue(m_chassisNumber, "gettingChassisNumber");
        return m_states->enter(kGettingSerialNumber);
    case kGettingSerialNumber:
        if (done) {
            m_states->state(kGettingSerialNumber).exitState();
            queue(m_serialNumber, "gettingSerialNumber");
            return m_states->enter(kGettingChassisNumber);
        }
        break;
    case kGettingChassisNumber:
        if (done) {
            m_states->state(kGettingChassisNumber).exitState();
            queue(m_productionDate, "gettingProductionDate");
            return m_states->enter(kGettingProductionDate);
        }
        break;
    case kGettingProductionDate:
        if (done) {
            return m_states->transit(kGettingNumbers, kIdle, [this] {
                trace(TCSI::Level::Info, "sendCommandDone");
                if (m_client != nullptr) m_client->commandDone();
                finish();
            });
        }
        break;
    default: return 0;
    }
    if (failed) return toIdle(kSendingCommandFailed);
    return 0;
}

}  // namespace ASL

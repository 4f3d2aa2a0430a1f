#include "machine/ASL/CInitKmtFoot.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CCommandRunner.h"
#include "machine/ASL/CDownload.h"
#include "machine/ASL/CGetMode.h"
#include "machine/ASL/CKmtVersions.h"
#include "machine/ASL/KmtQueries.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CInitKmtFoot::CStates {
    explicit CStates(CInitKmtFoot& o)
        : root(o, kRoot), working(o, kWorking, &root), initKmtFootIdle(o, kInitKmtFootIdle, &working),
          idle(o, kIdle, &initKmtFootIdle, &root), sendingCommandFailed(o, kSendingCommandFailed, &initKmtFootIdle, &root),
          initRunning(o, kInitRunning, &working),
          gettingBootloaderVersion(o, kGettingBootloaderVersion, &initRunning, &root),
          gettingHardwareVersion(o, kGettingHardwareVersion, &initRunning, &root),
          gettingMode(o, kGettingMode, &initRunning, &root),
          startingApplication(o, kStartingApplication, &initRunning, &root),
          gettingResolutionX(o, kGettingResolutionX, &initRunning, &root),
          gettingResolutionY(o, kGettingResolutionY, &initRunning, &root),
          terminationPrepared(o, kTerminationPrepared, &root, &root)
    {
    }
    OXF::OMLeafStateOf<CInitKmtFoot>& leaf(int state)
    {
        switch (state) {
        case kIdle: return idle;
        case kSendingCommandFailed: return sendingCommandFailed;
        case kGettingBootloaderVersion: return gettingBootloaderVersion;
        case kGettingHardwareVersion: return gettingHardwareVersion;
        case kGettingMode: return gettingMode;
        case kStartingApplication: return startingApplication;
        case kGettingResolutionX: return gettingResolutionX;
        case kGettingResolutionY: return gettingResolutionY;
        default: return terminationPrepared;
        }
    }

    OXF::OMComponentStateOf<CInitKmtFoot> root;
    OXF::OMOrStateOf<CInitKmtFoot> working;
    OXF::OMOrStateOf<CInitKmtFoot> initKmtFootIdle;
    OXF::OMLeafStateOf<CInitKmtFoot> idle;
    OXF::OMLeafStateOf<CInitKmtFoot> sendingCommandFailed;
    OXF::OMOrStateOf<CInitKmtFoot> initRunning;
    OXF::OMLeafStateOf<CInitKmtFoot> gettingBootloaderVersion;
    OXF::OMLeafStateOf<CInitKmtFoot> gettingHardwareVersion;
    OXF::OMLeafStateOf<CInitKmtFoot> gettingMode;
    OXF::OMLeafStateOf<CInitKmtFoot> startingApplication;
    OXF::OMLeafStateOf<CInitKmtFoot> gettingResolutionX;
    OXF::OMLeafStateOf<CInitKmtFoot> gettingResolutionY;
    OXF::OMLeafStateOf<CInitKmtFoot> terminationPrepared;
};

CInitKmtFoot::CInitKmtFoot(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : OMReactive(thread), CKmtCommand(reader, writer), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root);
}

CInitKmtFoot::~CInitKmtFoot() = default;


void CInitKmtFoot::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    m_resolutionReadFailed = false;
    store(client, executor);
    m_runRequested = true;
    queueVersion('E', "CInitKmtFoot::gettingApplicationVersion");
}

void CInitKmtFoot::doStart(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CInitKmtFoot::doPrepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

bool CInitKmtFoot::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kWorking: return m_states->working.isIn();
    case kInitKmtFootIdle: return m_states->initKmtFootIdle.isIn();
    case kInitRunning: return m_states->initRunning.isIn();
    default: return m_states->leaf(state).isIn();
    }
}

// --- the single commands' reports -------------------------------------------------------------

void CInitKmtFoot::applicationStarted()
{
    trace(TCSI::Level::Info, "CInitKmtFoot::applicationStarted");
    m_runRequested = false;
    if (m_client != nullptr) m_client->applicationStarted();
    finish();
}

void CInitKmtFoot::downloadIsNecessary()
{
    trace(TCSI::Level::Info, "downloadIsNecessary");
    m_runRequested = false;
    if (m_client != nullptr) m_client->downloadIsNecessary();
    finish();
}

void CInitKmtFoot::commandDone()
{
    sendOrFail(new evASLCommandDone);
}

void CInitKmtFoot::commandFailed()
{
    sendOrFail(new evASLCommandFailed);
}

void CInitKmtFoot::commandTimeout()
{
    sendOrFail(new evASLCommandTimeout);
}

void CInitKmtFoot::modeIs(char mode)
{
    sendOrFail(new evASLModeIs(static_cast<unsigned char>(mode)));
}

void CInitKmtFoot::pageSizeIs(std::int32_t)
{
    QEL_ASSERT(false);
}

void CInitKmtFoot::resolutionIs(float value)
{
    sendOrFail(new evASLResolutionIs(value));
}

// --- actions ----------------------------------------------------------------------------------

void CInitKmtFoot::queue(CKmtCommand* command)
{
    QEL_ASSERT(m_runner != nullptr && command != nullptr);
    m_runner->addCommand(command, this);
}

void CInitKmtFoot::queueVersion(char letter, const char* text)
{
    trace(TCSI::Level::Info, text);
    CGetVersion::setVersionLetter(letter);
    queue(m_getVersion);
}

void CInitKmtFoot::reportFailure()
{
    trace(TCSI::Level::Info, "KMT-Command execution command CInitKmtFoot failed.");
    m_runRequested = false;
    if (m_client != nullptr) m_client->commandFailed();
    finish();
    trace(TCSI::Level::Info, "CInitKmtFoot: sendingCommandFailed");
}

void CInitKmtFoot::clearVersions()
{
    if (m_versions != nullptr) m_versions->clearAll();
}

void CInitKmtFoot::entryAction(int state)
{
    switch (state) {
    case kInitKmtFootIdle: trace(TCSI::Level::Info, "CInitKmtFoot::initKmtFootIdle"); break;
    case kSendingCommandFailed: reportFailure(); break;
    case kGettingBootloaderVersion: queueVersion('B', "CInitBootloaderVersion::getBootloaderVersion"); break;
    case kGettingHardwareVersion: queueVersion('H', "CInitKmtFoot::getHardwareVersion"); break;
    case kGettingMode: queue(m_getMode); break;
    case kStartingApplication:
        trace(TCSI::Level::Info, "CInitKmtFoot::startingApplication");
        queue(m_startApplication);
        break;
    case kGettingResolutionX: trace(TCSI::Level::Info, "CInitKmtFoot::gettingResolutionX"); break;
    case kGettingResolutionY: trace(TCSI::Level::Info, "CInitKmtFoot::gettingResolutionY"); break;
    default: break;
    }
}

int CInitKmtFoot::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->working.enterDefault();
    case kWorking: return m_states->initKmtFootIdle.enterDefault();
    case kInitKmtFootIdle: return m_states->idle.enterDefault();
    default: return m_states->gettingBootloaderVersion.enterDefault();
    }
}

// --- transitions ------------------------------------------------------------------------------

// From a leaf of initRunning to a sibling, or (target idle or sendingCommandFailed) out of
// initRunning into initKmtFootIdle.
int CInitKmtFoot::toState(int source, int target)
{
    if (target == kIdle || target == kSendingCommandFailed) {
        (source == kInitKmtFootIdle ? m_states->initKmtFootIdle : m_states->initRunning).exitState();
        m_states->initKmtFootIdle.enterState();
        m_states->leaf(target).enterDefault();
    } else {
        m_states->leaf(source).exitState();
        m_states->leaf(target).enterDefault();
    }
    return eventConsumed;
}

int CInitKmtFoot::fail(int source, bool clear)
{
    if (clear) clearVersions();
    return toState(source, kSendingCommandFailed);
}

int CInitKmtFoot::takeInRunning(int state, const OXF::IOxfEvent& event)
{
    const auto is = [&event](std::int16_t id) { return event.isTypeOf(id); };
    const bool resolution = state == kGettingResolutionX || state == kGettingResolutionY;
    if (is(evASLCommandFailed::eventId)) {
        if (resolution) m_resolutionReadFailed = true;
        return fail(state, false);
    }
    if (is(evASLCommandTimeout::eventId)) return fail(state, resolution);
    switch (state) {
    case kGettingBootloaderVersion:
        if (is(evASLCommandDone::eventId)) return toState(state, kGettingHardwareVersion);
        break;
    case kGettingHardwareVersion:
        if (!is(evASLCommandDone::eventId)) break;
        if (m_download != nullptr && m_download->isUpdateNecessary()) {
            m_states->initRunning.exitState();
            downloadIsNecessary();
            m_states->initKmtFootIdle.enterState();
            m_states->idle.enterDefault();
            return eventConsumed;
        }
        return toState(state, kGettingMode);
    case kGettingMode:
        if (!is(evASLModeIs::eventId)) break;
        m_states->gettingMode.exitState();
        if (static_cast<const evASLModeIs&>(event).mode == 'a') {
            m_getResolutionX->reset();
            queue(m_getResolutionX);
            m_states->gettingResolutionX.enterDefault();
        } else {
            queueVersion('E', "CInitKmtFoot::gettingApplicationVersion");
            m_states->startingApplication.enterDefault();
        }
        return eventConsumed;
    case kStartingApplication:
        if (is(evASLCommandDone::eventId)) return toState(state, kGettingMode);
        break;
    case kGettingResolutionX:
        if (!is(evASLResolutionIs::eventId)) break;
        m_states->gettingResolutionX.exitState();
        m_getResolutionY->reset();
        queue(m_getResolutionY);
        m_states->gettingResolutionY.enterDefault();
        return eventConsumed;
    case kGettingResolutionY:
        if (!is(evASLResolutionIs::eventId)) break;
        m_states->initRunning.exitState();
        applicationStarted();
        m_states->initKmtFootIdle.enterState();
        m_states->idle.enterDefault();
        return eventConsumed;
    default: break;
    }
    return 0;
}

int CInitKmtFoot::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    switch (state) {
    case kWorking:
        if (is(evASLDoPrepareTerminate::eventId)) {
            m_states->working.exitState();
            m_states->terminationPrepared.enterDefault();
            return eventConsumed;
        }
        return 0;
    case kInitKmtFootIdle: {
        const bool report = is(evASLCommandDone::eventId) || is(evASLCommandFailed::eventId) ||
                            is(evASLCommandTimeout::eventId);
        if (!report) return 0;
        if (!m_runRequested) {
            trace(TCSI::Level::Info, "CInitKmtFoot: report without a run dropped");
            return eventConsumed;
        }
        if (is(evASLCommandDone::eventId)) {
            m_states->initKmtFootIdle.exitState();
            m_states->initRunning.enterDefault();
            return eventConsumed;
        }
        return fail(state, is(evASLCommandTimeout::eventId));
    }
    case kInitRunning:
        if (is(evASLDoPrepareTerminate::eventId)) {
            m_runRequested = false;
            return toState(kInitRunning, kIdle);
        }
        return 0;
    case kTerminationPrepared: return eventConsumed;
    case kIdle:
    case kSendingCommandFailed: return 0;
    default: return takeInRunning(state, *event);
    }
}

}  // namespace ASL

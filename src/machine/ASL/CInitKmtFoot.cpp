/*
 * Brings the foot up through a state chart whose steps each wait for the report of a single
 * command. execute() marks the run as requested and queues the first version query; its done event
 * takes the chart from idle into initRunning. From there entry actions or row actions queue the
 * next command, and the callbacks feed the answers back as events. The run ends in
 * applicationStarted, downloadIsNecessary or reportFailure, which clear the run mark, tell the
 * client and call finish(). The mark m_runRequested separates the awaited first answer from a late
 * one, because both arrive in the idle state.
 */
#include "machine/ASL/CInitKmtFoot.h"

#include "framework/OXF/OMStatechart.h"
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

struct CInitKmtFoot::CChart : OXF::OMChartOf<CInitKmtFoot, CChart> {
    // Keep the order of the children: no OMDefault row names a starting substate here, and the
    // ones meant to be entered first, kIdle and kGettingBootloaderVersion, are listed first under
    // their parents.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWorking,                  kRoot},
        {kInitKmtFootIdle,          kWorking},
        {kIdle,                     kInitKmtFootIdle},
        {kSendingCommandFailed,     kInitKmtFootIdle},
        {kInitRunning,              kWorking},
        {kGettingBootloaderVersion, kInitRunning},
        {kGettingHardwareVersion,   kInitRunning},
        {kGettingMode,              kInitRunning},
        {kStartingApplication,      kInitRunning},
        {kGettingResolutionX,       kInitRunning},
        {kGettingResolutionY,       kInitRunning},
        {kTerminationPrepared,      kRoot},
    };
    // The bootloader, hardware, mode and start commands are queued on entry. For kGettingMode this
    // matters because two rows lead there, and both must ask for the mode again. The resolution
    // states only trace on entry; their queries are queued by the rows that lead to them.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                    entry                               exit
        {kInitKmtFootIdle,          &S::enterInitKmtFootIdle,           {}},
        {kSendingCommandFailed,     &S::reportFailure,                  {}},
        {kGettingBootloaderVersion, &S::enterGettingBootloaderVersion,  {}},
        {kGettingHardwareVersion,   &S::enterGettingHardwareVersion,    {}},
        {kGettingMode,              &S::enterGettingMode,               {}},
        {kStartingApplication,      &S::enterStartingApplication,       {}},
        {kGettingResolutionX,       &S::enterGettingResolutionX,        {}},
        {kGettingResolutionY,       &S::enterGettingResolutionY,        {}},
    };
    static constexpr std::int16_t done = evASLCommandDone::eventId;
    static constexpr std::int16_t failed = evASLCommandFailed::eventId;
    static constexpr std::int16_t timedOut = evASLCommandTimeout::eventId;
    static constexpr std::int16_t resolution = evASLResolutionIs::eventId;
    // Both resolution states need their own failure rows: these act on the flag or the versions
    // first, whereas the general rows of kInitRunning go straight to the report.
    static constexpr OXF::OMSources resolutions{kGettingResolutionX, kGettingResolutionY};
    // The order of rows with the same source and trigger matters: the guarded row must precede the
    // unguarded one, or dropReport, downloadIsNecessary and queueResolutionX would never be
    // reached. Example: 'J' times out, the client hears commandFailed and the run mark is cleared;
    // a done arriving afterwards meets withoutRun and is dropped with OMStay, so no run starts and
    // kSendingCommandFailed is not entered a second time. endRun clears the mark for the same
    // reason, as an answer may still be outstanding.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                   trigger                           guard                   actions                         target
        {kWorking,                  evASLDoPrepareTerminate::eventId, {},                     {},                             kTerminationPrepared},
        {kInitKmtFootIdle,          {done, failed, timedOut},         &S::withoutRun,         &S::dropReport,                 OXF::OMStay},
        {kInitKmtFootIdle,          done,                             {},                     {},                             kInitRunning},
        {kInitKmtFootIdle,          failed,                           {},                     {},                             kSendingCommandFailed},
        {kInitKmtFootIdle,          timedOut,                         {},                     &S::clearVersions,              kSendingCommandFailed},
        {kInitRunning,              evASLDoPrepareTerminate::eventId, {},                     &S::endRun,                     kIdle},
        {resolutions,               failed,                           {},                     &S::markResolutionReadFailed,   kSendingCommandFailed},
        {resolutions,               timedOut,                         {},                     &S::clearVersions,              kSendingCommandFailed},
        {kInitRunning,              {failed, timedOut},               {},                     {},                             kSendingCommandFailed},
        {kGettingBootloaderVersion, done,                             {},                     {},                             kGettingHardwareVersion},
        {kGettingHardwareVersion,   done,                             &S::isUpdateNecessary,  &S::downloadIsNecessary,        kIdle},
        {kGettingHardwareVersion,   done,                             {},                     {},                             kGettingMode},
        {kGettingMode,              evASLModeIs::eventId,             &S::isInApplication,    &S::queueResolutionX,           kGettingResolutionX},
        {kGettingMode,              evASLModeIs::eventId,             {},                     &S::queueApplicationVersion,    kStartingApplication},
        {kStartingApplication,      done,                             {},                     {},                             kGettingMode},
        {kGettingResolutionX,       resolution,                       {},                     &S::queueResolutionY,           kGettingResolutionY},
        {kGettingResolutionY,       resolution,                       {},                     &S::applicationStarted,         kIdle},
    };
};

CInitKmtFoot::CInitKmtFoot(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : OMReactive(thread), CKmtCommand(reader, writer)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

CInitKmtFoot::~CInitKmtFoot() = default;

void CInitKmtFoot::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    // The flag outlives the run so that the client can ask for it after a failure; only the next
    // run resets it.
    m_resolutionReadFailed = false;
    store(client, executor);
    // Must be set before the query is queued: an answer handled while the mark is still false
    // would be dropped as a report without a run.
    m_runRequested = true;
    queueVersion('E', "CInitKmtFoot::gettingApplicationVersion");
}

// --- the single commands' reports -------------------------------------------------------------

void CInitKmtFoot::applicationStarted()
{
    trace(TCSI::Level::Info, "CInitKmtFoot::applicationStarted");
    // Cleared before the client is called, so that a run requested from within the callback keeps
    // the mark execute() sets.
    m_runRequested = false;
    if (m_client != nullptr) m_client->applicationStarted();
    finish();
}

// Serves as the action of the row that finds an update necessary. The run ends here, before the
// mode is asked or a resolution is read.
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
    // The cast keeps a byte above 127 from turning negative where char is signed: 0xE1 is passed
    // as 225, not as -31.
    sendOrFail(new evASLModeIs(static_cast<unsigned char>(mode)));
}

void CInitKmtFoot::pageSizeIs(std::int32_t)
{
    // No command queued here asks for a page size, so such a report is a programming error.
    QEL_ASSERT(false);
}

void CInitKmtFoot::resolutionIs(float value)
{
    // The rows use this event only as a trigger; none of their actions reads the value.
    sendOrFail(new evASLResolutionIs(value));
}

// --- actions ----------------------------------------------------------------------------------

void CInitKmtFoot::queue(CKmtCommand* command)
{
    QEL_ASSERT(m_runner != nullptr && command != nullptr);
    // Passing this object as the client is what brings the command's reports back to the callbacks
    // above.
    m_runner->addCommand(command, this);
}

void CInitKmtFoot::queueVersion(char letter, const char* text)
{
    trace(TCSI::Level::Info, text);
    // The letter is class-wide and one query object serves 'E', 'B' and 'H', so it has to be set
    // anew before each queueing and left alone until that query has reported.
    CGetVersion::setVersionLetter(letter);
    queue(m_getVersion);
}

// Runs as the entry action of kSendingCommandFailed, after the action of the row. The resolution
// flag is thus set, or the versions are cleared, before the client hears commandFailed.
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

void CInitKmtFoot::enterInitKmtFootIdle()
{
    trace(TCSI::Level::Info, "CInitKmtFoot::initKmtFootIdle");
}

void CInitKmtFoot::enterGettingBootloaderVersion()
{
    queueVersion('B', "CInitBootloaderVersion::getBootloaderVersion");
}

void CInitKmtFoot::enterGettingHardwareVersion()
{
    queueVersion('H', "CInitKmtFoot::getHardwareVersion");
}

void CInitKmtFoot::enterGettingMode()
{
    queue(m_getMode);
}

// The row leading here has already queued 'E', so the start command goes to the runner behind it.
// The first done that arrives leads back to kGettingMode, which has no row for a further done. The
// two states alternate until the mode is 'a' or a failure, a time-out or the termination ends the
// run.
void CInitKmtFoot::enterStartingApplication()
{
    trace(TCSI::Level::Info, "CInitKmtFoot::startingApplication");
    queue(m_startApplication);
}

void CInitKmtFoot::enterGettingResolutionX()
{
    trace(TCSI::Level::Info, "CInitKmtFoot::gettingResolutionX");
}

void CInitKmtFoot::enterGettingResolutionY()
{
    trace(TCSI::Level::Info, "CInitKmtFoot::gettingResolutionY");
}

void CInitKmtFoot::dropReport()
{
    trace(TCSI::Level::Info, "CInitKmtFoot: report without a run dropped");
}

bool CInitKmtFoot::isUpdateNecessary()
{
    // Without a download object no update is ever necessary and the run goes on to the mode query.
    // The guard is evaluated only once the hardware version query has succeeded.
    return m_download != nullptr && m_download->isUpdateNecessary();
}

bool CInitKmtFoot::isInApplication() const
{
    // Reads the event being handled, so this guard may stand only on rows triggered by
    // evASLModeIs. Any letter other than 'a' counts as outside the application.
    return OXF::takenEvent<evASLModeIs>(*this).mode == 'a';
}

void CInitKmtFoot::queueApplicationVersion()
{
    queueVersion('E', "CInitKmtFoot::gettingApplicationVersion");
}

void CInitKmtFoot::queueResolutionX()
{
    // The same command object is used in every run, so what it kept from an earlier reading is
    // reset before it is queued. The pointer is used here ahead of the check in queue(), so
    // setGetResolutionX must have been called.
    m_getResolutionX->reset();
    queue(m_getResolutionX);
}

void CInitKmtFoot::queueResolutionY()
{
    // Reset for the same reason as the X query; Y is queued only after X has delivered its
    // resolution.
    m_getResolutionY->reset();
    queue(m_getResolutionY);
}

}  // namespace ASL

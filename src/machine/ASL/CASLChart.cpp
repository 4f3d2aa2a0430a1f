// The statechart of CASL as its rows, by region: the foot's availability, the sewing and
// sensor-test requests, the firmware-update mode. A state's rows are tried in the order listed;
// the regions share no trigger in any state. terminationPrepared takes every event
// (TAslReactive).
#include "framework/OXF/OMStatechart.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CASL.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

namespace {

// The Info line that a state traces on entry.
struct CaslEntryLine {
    // Key of the lookup in caslEntryLine, which returns the first match, so a second row for the
    // same state would compile but never be used.
    CASL::State state;
    // Points at a string literal, which lives for the whole program, so the pointer can be passed
    // on to the trace without a copy.
    const char* line;
};

// A row here traces nothing by itself: the state also needs a traceEntry row in CChart::actions.
// The two lists match at present, with 15 states in each. States such as kStopping or kStartMode
// appear in neither and are entered without a line.
constexpr CaslEntryLine kCaslEntryLines[] = {
    {CASL::kWorking,                       "CASL is working"},
    {CASL::kWaitStart,                     "CASL is waitStart(ing)"},
    {CASL::kInitializing,                  "initializing"},
    {CASL::kGettingInfo,                   "gettingInfo"},
    {CASL::kApplicationIsStarted,          "applicationIsStarted"},
    {CASL::kCheckingAvailability,          "checkingAvailability"},
    {CASL::kApplicationIsNotStarted,       "applicationIsNotStarted"},
    {CASL::kKmtSewingRequested,            "kmtSewingRequested"},
    {CASL::kSewingWithKmt,                 "sewingWithKmt"},
    {CASL::kRunning,                       "running"},
    {CASL::kTestingKMTSensor,              "testingKMTSensor"},
    {CASL::kUpdatMode,                     "UpdatMode"},
    {CASL::kInit,                          "CASL UpdatMode init"},
    {CASL::kIdle,                          "CASL UpdatMode idle"},
    {CASL::kDownloadingUpdateKMTSoftware,  "CASL UpdatMode downloadingUpdateKMTSoftware"},
};

// Searches the rows in order and can run during compilation, which traceEntry depends on. For
// kIdle it yields "CASL UpdatMode idle"; for kStopping, which has no row, it yields null.
constexpr const char* caslEntryLine(CASL::State state)
{
    for (const CaslEntryLine& entry : kCaslEntryLines) {
        if (entry.state == state) return entry.line;
    }
    // Null is the mark for a missing row. It does not reach the trace, because the assertion in
    // traceEntry turns it into a build error.
    return nullptr;
}

}  // namespace

// The state is a template argument, not a parameter, so each instance is an ordinary member
// function without arguments and its address fits the entry column of CChart::actions. The body is
// in this source file, so a use of traceEntry in another file would not find a definition to
// instantiate.
template <CASL::State state>
void CASL::traceEntry()
{
    // Being constexpr, the search is finished at compile time and its result can be tested by the
    // static_assert below; on entry only the ready pointer is read.
    static constexpr const char* line = caslEntryLine(state);
    // Checked once for each state the template is instantiated with. Adding
    // &S::traceEntry<kStopping> to the actions without a row in kCaslEntryLines would stop the
    // build here.
    static_assert(line != nullptr, "a state without an entry line");
    trace(TCSI::Level::Info, line);
}

// Holds only constant tables and no state of a running chart. It passes itself to its base as a
// template argument, and table(), which chartTable calls, comes from that base. As a nested type
// of CASL it may name members of CASL that are not public.
struct CASL::CChart : OXF::OMChartOf<CASL, CChart> {
    // Each row names a state and its parent, and a parent is listed before its children. The
    // nesting decides which rows can answer an event: in kRunning the rows of kRunning come first,
    // then those of kSewingWithKmt, then those of kWorking. Moving a state to another parent
    // therefore changes which events it inherits. CStates in CASLStates.h lists the same 36 states
    // with the same parents, so a change here has to be made there too.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWaitStart,                    kRoot},
        {kWorking,                      kRoot},
        {kCheckAvailability,            kWorking},
        {kApplicationIsNotStarted,      kCheckAvailability},
        {kCheckAction,                  kCheckAvailability},
        {kApplicationIsStarted,         kCheckAvailability},
        {kApplicationIsStartedIdle,     kApplicationIsStarted},
        {kCheckingAvailability,         kApplicationIsStarted},
        {kKmtSewingRequested,           kApplicationIsStarted},
        {kDoStartSensorTest,            kApplicationIsStarted},
        {kStartedDoStartKmtSewing,      kApplicationIsStarted},
        {kDoStartKmtSewing,             kApplicationIsStarted},
        {kDoCheckAvailability,          kApplicationIsStarted},
        {kDoCheckAvailability2,         kApplicationIsStarted},
        {kDoCheckAvailability3,         kApplicationIsStarted},
        {kDoCheckAvailability4,         kApplicationIsStarted},
        {kDoCheckAvailability5,         kApplicationIsStarted},
        {kDoCheckAvailability6,         kApplicationIsStarted},
        {kInitializing,                 kWorking},
        {kGettingInfo,                  kInitializing},
        {kSewingWithKmt,                kWorking},
        {kRunning,                      kSewingWithKmt},
        {kStopping,                     kSewingWithKmt},
        {kTestingKMTSensor,             kWorking},
        {kTestingKMTSensorRunning,      kTestingKMTSensor},
        {kTestingKMTSensorStopping,     kTestingKMTSensor},
        {kUpdatMode,                    kWorking},
        {kState188,                     kUpdatMode},
        {kState187,                     kUpdatMode},
        {kInit,                         kUpdatMode},
        {kIdle,                         kUpdatMode},
        {kDownloadingUpdateKMTSoftware, kUpdatMode},
        {kStartMode,                    kWorking},
        {kStartMode2,                   kWorking},
        {kTerminationPrepared,          kRoot},
    };
    // Exit actions cover the ways out that the rows would otherwise repeat. The timer of kState188
    // is started by the default row of kUpdatMode, yet stopped here, whichever row leaves the
    // state. kApplicationIsNotStarted has no exit action, so its rows to kInitializing name
    // stopTimer themselves. kIdle has no transition rows of its own: after tracing, its entry
    // calls postDownloadFailed, and the rows of kUpdatMode decide what follows.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                        entry                                            exit
        {kWorking,                      &S::traceEntry<kWorking>,                        {}},
        {kWaitStart,                    &S::traceEntry<kWaitStart>,                      {}},
        {kInitializing,                 &S::traceEntry<kInitializing>,                   {}},
        {kGettingInfo,                  &S::traceEntry<kGettingInfo>,                    {}},
        {kApplicationIsStarted,         &S::traceEntry<kApplicationIsStarted>,           {}},
        {kApplicationIsStartedIdle,     &S::startIdleTimer,                              &S::stopTimer},
        {kCheckingAvailability,         &S::traceEntry<kCheckingAvailability>,           {}},
        {kApplicationIsNotStarted,      &S::traceEntry<kApplicationIsNotStarted>,        {}},
        {kKmtSewingRequested,           &S::traceEntry<kKmtSewingRequested>,             {}},
        {kSewingWithKmt,                &S::traceEntry<kSewingWithKmt>,                  {}},
        {kRunning,                      &S::traceEntry<kRunning>,                        {}},
        {kTestingKMTSensor,             &S::traceEntry<kTestingKMTSensor>,               {}},
        {kUpdatMode,                    &S::traceEntry<kUpdatMode>,                      &S::clearUpdateWaits},
        {kState188,                     {},                                              &S::stopTimer},
        {kInit,                         &S::traceEntry<kInit>,                           {}},
        {kIdle,                         {&S::traceEntry<kIdle>, &S::postDownloadFailed}, {}},
        {kDownloadingUpdateKMTSoftware, &S::traceEntry<kDownloadingUpdateKMTSoftware>,   {}},
    };
    // The same event closes different work depending on the active state: initialization, a sewing
    // run, a sensor test or an update. In kUpdatMode the row guarded by
    // isUpdateSystemModeRequested leads to kStartMode, where the chart waits for a mode change;
    // without that request it goes straight to runInitKmtFoot and kInitializing.
    static constexpr std::int16_t done = evASLCommandDone::eventId;
    // A failure is not treated alike everywhere. In kApplicationIsNotStarted it starts the
    // initialization, just as a mode answer does, while in kInitializing it marks the foot absent
    // and returns to kCheckAvailability. In kInit the row guarded by isResolutionReadFailed must
    // stay above the general one, or that case would end in kIdle instead of running the download.
    static constexpr std::int16_t failed = evASLCommandFailed::eventId;
    // In kApplicationIsNotStarted a timeout only marks the foot absent and the state is kept, so
    // polling goes on. In kCheckingAvailability, where the application was running before, it
    // leads to a new initialization instead.
    static constexpr std::int16_t timedOut = evASLCommandTimeout::eventId;
    // Answers the chart's mode query. In kCheckingAvailability and kKmtSewingRequested the row
    // guarded by isApplicationMode comes first and the unguarded one catches the other modes;
    // swapped, the guarded row would never be tried. The regular check runs in a circle: the idle
    // timer elapses, requestMode is called, kCheckingAvailability waits, and an application-mode
    // answer returns to kApplicationIsStartedIdle, whose entry starts the idle timer again.
    static constexpr std::int16_t modeIs = evASLModeIs::eventId;
    // Used in three states, and each time the action is requestMode. Only
    // kApplicationIsStartedIdle changes state with it, since a sewing start must then wait for the
    // answer; kApplicationIsNotStarted and kState188 stay and poll.
    static constexpr std::int16_t elapsed = evASLTimeElapsed::eventId;
    // In kApplicationIsStartedIdle a start launches the run at once. In kCheckingAvailability only
    // its serial and flag are noted, and the run waits in kKmtSewingRequested for the mode answer.
    // Elsewhere under kWorking the start is answered immediately and the pending list is left
    // alone, so a second start during a run cannot displace the serial of the first.
    static constexpr std::int16_t startSewing = evASLStartSewing::eventId;
    // Stops join the pending list and are answered with the start. Start 7 taken in idle makes the
    // list {7}; stop 8 in kRunning makes it {7, 8} and asks the run to stop; a further stop 9 in
    // kStopping is only appended. When the run reports, 7, 8 and 9 are answered in that order and
    // the list is empty. In kKmtSewingRequested addStopRequest must precede sendSewResult, or the
    // stop itself would stay unanswered.
    static constexpr std::int16_t stopSewing = evASLStopSewing::eventId;
    // In kState187 and kDownloadingUpdateKMTSoftware it runs the initialization again and goes to
    // kInit, so a download can be repeated without leaving kUpdatMode. In kCheckAction it only
    // restarts the check timer and returns to polling in kApplicationIsNotStarted.
    static constexpr std::int16_t startDownload = evASLdoStartDownload::eventId;
    // During kInitializing the guard isUpdateAllowed chooses between entering kUpdatMode and
    // asking for the foot to be removed, which then waits in kCheckAction. In kInit the update
    // mode is already active, so the download runs without asking the guard again.
    static constexpr std::int16_t downloadNecessary = evASLDownloadIsNecessary::eventId;
    // In kState187 only a refused request has a row, which repeats the request; any other mode
    // change is left without effect there, and startDownload moves the chart on. kStartMode and
    // kStartMode2 exist to wait for this event: the first then initializes the foot again, the
    // second returns to kCheckAvailability.
    static constexpr std::int16_t modeChanged = evASLSystemModeChanged::eventId;
    // In kInitializing it leads to kGettingInfo, a child of kInitializing, so the done and failed
    // rows of the parent still finish the initialization while the service information is fetched.
    static constexpr std::int16_t applicationStarted = evASLApplicationStarted::eventId;
    // Its rows belong to kUpdatMode, so it ends the mode from whichever substate is active. It is
    // distinct from failed, which in kDownloadingUpdateKMTSoftware only shows a message and keeps
    // the state.
    static constexpr std::int16_t downloadFailed = evASLDownloadFailed::eventId;
    // Taken at kWorking, hence from every state nested in it. The link is released on the way, and
    // no row leads out of kTerminationPrepared again.
    static constexpr std::int16_t prepareTerminate = evASLDoPrepareTerminate::eventId;
    // Has a row only while the sensor test is running. stopSensorTest hands the token of this
    // event to the test, and the chart stays in kTestingKMTSensorStopping until the test reports
    // done or failed.
    static constexpr std::int16_t prepareModeChange = evASLDoPrepareModeChange::eventId;
    // Three requests that need a running foot and get the same reply in kApplicationIsNotStarted:
    // the check-foot display, with no change of state. The same ids have rows of their own
    // elsewhere, such as evASLTestKmtSensor in idle, which starts the test.
    static constexpr OXF::OMTrigger<S> footRequest{evASLTestKmtSensor::eventId, evASLDoEnterStitchRegulatorMode::eventId,
                                                   evASLStartKMTTest::eventId};
    // Pass-through states, left on completion without waiting for an event. Each is entered by a
    // row that has already called runInitKmtFoot: the first three from kCheckingAvailability, the
    // fourth from kKmtSewingRequested.
    static constexpr OXF::OMSources toInitializing{kDoCheckAvailability, kDoCheckAvailability2, kDoCheckAvailability3,
                                                   kDoCheckAvailability4};
    // Entered from kKmtSewingRequested on failed and timedOut. Those rows call sendSewResult
    // first, so the noted start is answered before the chart turns to the initialization.
    static constexpr OXF::OMSources alsoToInitializing{kDoCheckAvailability5, kDoCheckAvailability6};
    // Both are reached only after startSewingRun and lockMode, one from idle and one from
    // kKmtSewingRequested. The row that ends kSewingWithKmt calls unlockMode, so a new way into
    // sewing has to take the lock too.
    static constexpr OXF::OMSources toSewing{kDoStartKmtSewing, kStartedDoStartKmtSewing};
    // An empty guard accepts every case, so for one source and trigger the guarded rows must stand
    // above it. On completion of kState188, a requested update mode leads to kInit; failing that,
    // a requested start leads to kState187; if neither holds, the state waits for its other
    // events. Actions are listed in the order they are needed, as with noteStartRequestInIdle
    // before startSewingRun: the serial has to be noted before the run that will answer it. OMStay
    // keeps the current state.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                       trigger                      guard                            actions                                                    target
        // the foot's availability
        {kWaitStart,                    evASLDoCalibrate::eventId,   {},                              {},                                                        kWorking},
        {kWorking,                      OXF::OMDefault,              {},                              {&S::openLink, &S::requestMode},                           kCheckAvailability},
        {kWorking,                      evASLDoStop::eventId,        {},                              {},                                                        kWaitStart},
        {kWorking,                      prepareTerminate,            {},                              &S::releaseLink,                                           kTerminationPrepared},
        {kCheckAvailability,            OXF::OMDefault,              {},                              &S::startCheckTimer,                                       kApplicationIsNotStarted},
        {kCheckAvailability,            modeIs,                      {},                              {&S::runInitKmtFoot, &S::stopTimer},                       kInitializing},
        {kApplicationIsNotStarted,      elapsed,                     {},                              &S::requestMode,                                           OXF::OMStay},
        // The sensor UARTs here need no recovery.
        {kApplicationIsNotStarted,      timedOut,                    {},                              &S::footIsAbsent,                                          OXF::OMStay},
        {kApplicationIsNotStarted,      failed,                      {},                              {&S::runInitKmtFoot, &S::stopTimer},                       kInitializing},
        {kApplicationIsNotStarted,      footRequest,                 {},                              &S::displayCheckFoot,                                      OXF::OMStay},
        {kApplicationIsStartedIdle,     elapsed,                     {},                              &S::requestMode,                                           kCheckingAvailability},
        {kCheckingAvailability,         modeIs,                      &S::isApplicationMode,           &S::askMode,                                               kApplicationIsStartedIdle},
        {kCheckingAvailability,         modeIs,                      {},                              &S::runInitKmtFoot,                                        kDoCheckAvailability},
        {kCheckingAvailability,         timedOut,                    {},                              &S::runInitKmtFoot,                                        kDoCheckAvailability3},
        {kCheckingAvailability,         failed,                      {},                              &S::runInitKmtFoot,                                        kDoCheckAvailability2},
        {kDoStartSensorTest,            OXF::OMCompletion,           {},                              {},                                                        kTestingKMTSensor},
        {toSewing,                      OXF::OMCompletion,           {},                              {},                                                        kSewingWithKmt},
        {toInitializing,                OXF::OMCompletion,           {},                              {},                                                        kInitializing},
        {alsoToInitializing,            OXF::OMCompletion,           {},                              {},                                                        kInitializing},
        {kInitializing,                 applicationStarted,          {},                              {&S::footIsPresent, &S::requestServiceInfo},               kGettingInfo},
        {kInitializing,                 done,                        {},                              &S::clearUpdateSystemModeRequest,                          kApplicationIsStarted},
        {kInitializing,                 failed,                      {},                              &S::footIsAbsent,                                          kCheckAvailability},
        // the sewing and sensor-test requests; a start no state took is refused, a stop with
        // no run to stop is done
        {kWorking,                      startSewing,                 {},                              &S::answerStartRequest,                                    OXF::OMStay},
        {kWorking,                      stopSewing,                  {},                              &S::answerStopRequest,                                     OXF::OMStay},
        {kApplicationIsStartedIdle,     startSewing,                 {},                              {&S::noteStartRequestInIdle, &S::startSewingRun, &S::lockMode}, kDoStartKmtSewing},
        {kApplicationIsStartedIdle,     evASLTestKmtSensor::eventId, {},                              &S::startSensorTest,                                       kDoStartSensorTest},
        {kCheckingAvailability,         startSewing,                 {},                              &S::noteStartRequest,                                      kKmtSewingRequested},
        {kKmtSewingRequested,           modeIs,                      &S::isApplicationMode,           {&S::startSewingRun, &S::lockMode},                        kStartedDoStartKmtSewing},
        {kKmtSewingRequested,           modeIs,                      {},                              {&S::traceStartInBootloader, &S::sendSewResult, &S::runInitKmtFoot}, kDoCheckAvailability4},
        {kKmtSewingRequested,           stopSewing,                  {},                              {&S::addStopRequest, &S::sendSewResult},                   kCheckAvailability},
        {kKmtSewingRequested,           failed,                      {},                              {&S::sendSewResult, &S::runInitKmtFoot},                   kDoCheckAvailability5},
        {kKmtSewingRequested,           timedOut,                    {},                              {&S::sendSewResult, &S::runInitKmtFoot},                   kDoCheckAvailability6},
        {kApplicationIsNotStarted,      startSewing,                 {},                              {&S::answerStartRequest, &S::displayCheckFoot},            OXF::OMStay},
        {kRunning,                      stopSewing,                  {},                              {&S::addStopRequest, &S::speedControlDeviceReleased},      kStopping},
        // The run ends through the report of the sewing statechart.
        {kStopping,                     stopSewing,                  {},                              &S::addStopRequest,                                        OXF::OMStay},
        {kSewingWithKmt,                {done, failed, timedOut},    {},                              {&S::sendSewResult, &S::unlockMode},                       kApplicationIsStarted},
        {kTestingKMTSensorRunning,      evASLStartKMTTest::eventId,  {},                              &S::startSensorReadings,                                   OXF::OMStay},
        {kTestingKMTSensorRunning,      prepareModeChange,           {},                              &S::stopSensorTest,                                        kTestingKMTSensorStopping},
        {kTestingKMTSensor,             done,                        {},                              {},                                                        kApplicationIsStarted},
        {kTestingKMTSensor,             failed,                      {},                              &S::displayCheckFoot,                                      kApplicationIsStarted},
        // the firmware-update mode
        {kInitializing,                 downloadNecessary,           &S::isUpdateAllowed,             &S::footIsPresent,                                         kUpdatMode},
        {kInitializing,                 downloadNecessary,           {},                              &S::displayRemoveFoot,                                     kCheckAction},
        {kCheckAction,                  startDownload,               {},                              &S::startCheckTimer,                                       kApplicationIsNotStarted},
        {kUpdatMode,                    OXF::OMDefault,              {},                              &S::startCheckTimer,                                       kState188},
        {kState188,                     OXF::OMCompletion,           &S::isUpdateSystemModeRequested, &S::runInitKmtFoot,                                        kInit},
        {kState188,                     OXF::OMCompletion,           &S::isStartRequested,            &S::requestUpdateSystemMode,                               kState187},
        {kState188,                     elapsed,                     {},                              &S::requestMode,                                           OXF::OMStay},
        {kState188,                     modeIs,                      &S::isServiceRun,                &S::postStart,                                             OXF::OMStay},
        {kState188,                     evASLDoStart::eventId,       &S::inUpdatableMode,             &S::requestUpdateSystemMode,                               kState187},
        {kState188,                     {timedOut, failed},          {},                              {},                                                        kIdle},
        {kState187,                     startDownload,               {},                              &S::runInitKmtFoot,                                        kInit},
        {kState187,                     modeChanged,                 &S::isUpdateRequestRefused,      &S::requestUpdateSystemModeAgain,                          OXF::OMStay},
        {kInit,                         downloadNecessary,           {},                              &S::runDownload,                                           kDownloadingUpdateKMTSoftware},
        {kInit,                         applicationStarted,          {},                              &S::postCommandDone,                                       kDownloadingUpdateKMTSoftware},
        {kInit,                         failed,                      &S::isResolutionReadFailed,      &S::runDownload,                                           kDownloadingUpdateKMTSoftware},
        {kInit,                         {failed, timedOut},          {},                              {},                                                        kIdle},
        {kDownloadingUpdateKMTSoftware, failed,                      {},                              &S::displayUpdateFailed,                                   OXF::OMStay},
        {kDownloadingUpdateKMTSoftware, timedOut,                    {},                              &S::postDownloadFailed,                                    OXF::OMStay},
        {kDownloadingUpdateKMTSoftware, startDownload,               {},                              &S::runInitKmtFoot,                                        kInit},
        {kUpdatMode,                    done,                        &S::isUpdateSystemModeRequested, &S::leaveUpdateSubMode,                                    kStartMode},
        {kUpdatMode,                    done,                        {},                              &S::runInitKmtFoot,                                        kInitializing},
        {kUpdatMode,                    downloadFailed,              &S::isUpdateSystemModeRequested, &S::giveUpUpdateSubMode,                                   kStartMode2},
        {kUpdatMode,                    downloadFailed,              {},                              &S::forbidUpdate,                                          kCheckAvailability},
        {kStartMode,                    modeChanged,                 {},                              {&S::markUnlocked, &S::runInitKmtFoot},                    kInitializing},
        {kStartMode2,                   modeChanged,                 {},                              {},                                                        kCheckAvailability},
    };
};

// Defined in this file because CChart is complete only here; other code reaches the rows through
// this reference.
const OXF::OMStatechartTable<CASL>& CASL::chartTable()
{
    return CChart::table();
}

}  // namespace ASL

/*
 * Replaces the firmware of a KMT foot through a chain of single commands whose reports come back
 * as events and move a statechart from step to step. execute() asks for a version; the answer
 * starts the run, which brings the foot into bootloader mode, asks for versions and page size,
 * reads the file, erases the chip, writes page by page, reads the pages back and starts the
 * application. m_current, m_counter, m_verifyOffset and m_newPage carry the position between
 * events, so the actions depend on the chart's order. The pages live from readFirmware() until
 * clearPages().
 */
#include "machine/ASL/CDownload.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CCommandRunner.h"
#include "machine/ASL/CGetMode.h"
#include "machine/ASL/CPage.h"
#include "machine/ASL/KmtCommands.h"
#include "machine/ASL/KmtQueries.h"
#include "machine/ASL/TraceChannel.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"

namespace ASL {

namespace {

// The entry traces of the states that only say their names.
constexpr char kPreparingDownloadName[] = "preparingDownload";
constexpr char kGettingModeName[] = "gettingMode";
constexpr char kStartingBootloaderModeName[] = "startingBootloaderMode";
constexpr char kGettingBootloaderVersionName[] = "gettingBootloaderVersion";
constexpr char kGettingApplicationVersionName[] = "gettingApplicationVersion";
constexpr char kGettingHardwareVersionName[] = "gettingHardwareVersion";
constexpr char kGettingPageSizeName[] = "gettingPageSize";
constexpr char kErasingChipName[] = "erasingChip";
constexpr char kDownloadingFirmwareName[] = "downloadingFirmware";
constexpr char kVerifyingName[] = "verifying";
constexpr char kStartingApplicationName[] = "startingApplication";
constexpr char kDownloadIdleName[] = "downloadIdle";

}  // namespace

// The statechart as its rows; terminationPrepared takes every event (TAslReactive).
struct CDownload::CChart : OXF::OMChartOf<CDownload, CChart> {
    using Trigger = OXF::OMTrigger<S>;

    // Nesting decides which rows a report meets. kTm1, kTm2 and kTm3 lie inside kDownloadIdle
    // because the run is already over there, while the other waits belong to a running phase and
    // share its failed and timeout rows.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWorking,                  kRoot},
        {kDownloadIdle,             kWorking},
        {kIdle,                     kDownloadIdle},
        {kTm3,                      kDownloadIdle},
        {kTm2,                      kDownloadIdle},
        {kTm1,                      kDownloadIdle},
        {kTimeout,                  kDownloadIdle},
        {kWrongResult,              kDownloadIdle},
        {kReadingFailed,            kDownloadIdle},
        {kDownloadRunning,          kWorking},
        {kPreparingDownload,        kDownloadRunning},
        {kGettingMode,              kPreparingDownload},
        {kStartingBootloaderMode,   kPreparingDownload},
        {kGettingBootloaderVersion, kPreparingDownload},
        {kGettingApplicationVersion, kPreparingDownload},
        {kGettingHardwareVersion,   kPreparingDownload},
        {kGettingPageSize,          kPreparingDownload},
        {kErasingChip,              kPreparingDownload},
        {kTm,                       kPreparingDownload},
        {kDownloadingFirmware,      kDownloadRunning},
        {kSettingAddress,           kDownloadingFirmware},
        {kDownloadingFirmwareTm2,   kDownloadingFirmware},
        {kFillingBuffer,            kDownloadingFirmware},
        {kTm4,                      kDownloadingFirmware},
        {kDownloadingFirmwareTm3,   kDownloadingFirmware},
        {kWritingPage,              kDownloadingFirmware},
        {kTm5,                      kDownloadingFirmware},
        {kDownloadingFirmwareTm1,   kDownloadingFirmware},
        {kVerifying,                kDownloadRunning},
        {kSettingStartAddress,      kVerifying},
        {kReadingProgrammMemory,    kVerifying},
        {kStartingApplication,      kDownloadRunning},
        {kTerminationPrepared,      kRoot},
    };
    // kDownloadingFirmwareTm1 is the one state with an exit action: its timeout has to be
    // cancelled however the state is left, also by a failure or a termination.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                    entry                                           exit
        {kDownloadIdle,             &S::traceEntry<kDownloadIdleName>,              {}},
        {kTm3,                      &S::waitToReport,                               {}},
        {kTm2,                      &S::waitToReport,                               {}},
        {kTm1,                      &S::waitToReport,                               {}},
        {kTimeout,                  &S::endTimedOut,                                {}},
        {kWrongResult,              {&S::clearPages, &S::downloadFailed},           {}},
        {kReadingFailed,            &S::readingFailed,                              {}},
        {kPreparingDownload,        &S::traceEntry<kPreparingDownloadName>,         {}},
        {kGettingMode,              &S::traceEntry<kGettingModeName>,               {}},
        {kStartingBootloaderMode,   &S::traceEntry<kStartingBootloaderModeName>,    {}},
        {kGettingBootloaderVersion, &S::traceEntry<kGettingBootloaderVersionName>,  {}},
        {kGettingApplicationVersion, &S::traceEntry<kGettingApplicationVersionName>, {}},
        {kGettingHardwareVersion,   &S::traceEntry<kGettingHardwareVersionName>,    {}},
        {kGettingPageSize,          &S::traceEntry<kGettingPageSizeName>,           {}},
        {kErasingChip,              &S::traceEntry<kErasingChipName>,               {}},
        {kTm,                       &S::waitForErase,                               {}},
        {kDownloadingFirmware,      &S::traceEntry<kDownloadingFirmwareName>,       {}},
        {kDownloadingFirmwareTm2,   &S::waitForAddress,                             {}},
        {kTm4,                      &S::waitShortly,                                {}},
        {kDownloadingFirmwareTm3,   &S::waitShortly,                                {}},
        {kTm5,                      &S::waitShortly,                                {}},
        {kDownloadingFirmwareTm1,   &S::startPageWait,                              &S::cancelPageWait},
        {kVerifying,                &S::traceEntry<kVerifyingName>,                 {}},
        {kStartingApplication,      &S::traceEntry<kStartingApplicationName>,       {}},
    };
    static constexpr std::int16_t done = evASLCommandDone::eventId;
    static constexpr std::int16_t failed = evASLCommandFailed::eventId;
    static constexpr std::int16_t timeout = evASLCommandTimeout::eventId;
    static constexpr std::int16_t elapsed = evASLTimeElapsed::eventId;
    static constexpr std::int16_t terminate = evASLDoPrepareTerminate::eventId;
    // Common source of the general failed and timeout rows. kFillingBuffer and
    // kReadingProgrammMemory have failed rows of their own, because they retry before the run is
    // given up.
    static constexpr OXF::OMSources running{kPreparingDownload, kDownloadingFirmware, kVerifying};
    // Where a source and trigger occur more than once, the guarded rows stand first and the
    // unguarded one is the else case. lacksFirmware, nextPage and verifyStep change members while
    // they decide, so they must run once per event, and verifyStep has to stand before isNewPage
    // because it sets m_newPage.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                   trigger                 guard                  actions                                    target
        {kPreparingDownload,        OXF::OMDefault,         {},                    &S::startModeQueries,                      kGettingMode},
        {kWorking,                  terminate,              {},                    {},                                        kTerminationPrepared},
        {kDownloadRunning,          terminate,              {},                    &S::abortRun,                              kIdle},
        {kDownloadIdle,             {done, failed, timeout}, &S::isWithoutRun,     &S::dropReport,                            OXF::OMStay},
        {kDownloadIdle,             failed,                 {},                    {},                                        kWrongResult},
        {kDownloadIdle,             timeout,                {},                    {},                                        kTimeout},
        {kDownloadIdle,             done,                   {},                    {},                                        kDownloadRunning},
        {kTm3,                      elapsed,                {},                    {},                                        kTimeout},
        {kTm2,                      elapsed,                {},                    {},                                        kWrongResult},
        {kTm1,                      elapsed,                {},                    {},                                        kReadingFailed},
        {running,                   timeout,                {},                    {},                                        kTm3},
        {running,                   failed,                 {},                    {},                                        kTm2},
        {kGettingMode,              evASLModeIs::eventId,   &S::isApplicationMode, &S::queueStartBootloaderMode,              kStartingBootloaderMode},
        {kGettingMode,              evASLModeIs::eventId,   {},                    &S::askBootloaderVersion,                  kGettingBootloaderVersion},
        {kStartingBootloaderMode,   done,                   {},                    &S::queryMode,                             kGettingMode},
        {kGettingBootloaderVersion, done,                   {},                    &S::askApplicationVersion,                 kGettingApplicationVersion},
        {kGettingApplicationVersion, done,                  {},                    &S::askHardwareVersion,                    kGettingHardwareVersion},
        {kGettingHardwareVersion,   done,                   {},                    &S::queuePageSize,                         kGettingPageSize},
        {kGettingPageSize,          done,                   &S::lacksFirmware,     &S::showUsbMessage,                        kTm1},
        {kGettingPageSize,          done,                   {},                    &S::startErase,                            kErasingChip},
        {kErasingChip,              done,                   {},                    {},                                        kTm},
        {kTm,                       elapsed,                {},                    &S::startDownloading,                      kDownloadingFirmware},
        {kSettingAddress,           done,                   {},                    {},                                        kDownloadingFirmwareTm2},
        {kDownloadingFirmwareTm2,   elapsed,                {},                    &S::queueFillBuffer,                       kFillingBuffer},
        {kFillingBuffer,            done,                   {},                    {},                                        kDownloadingFirmwareTm3},
        {kFillingBuffer,            failed,                 {},                    {},                                        kTm4},
        {kTm4,                      elapsed,                {},                    &S::retryFillBuffer,                       kSettingAddress},
        {kDownloadingFirmwareTm3,   elapsed,                {},                    &S::queuePageWrite,                        kWritingPage},
        {kWritingPage,              done,                   {},                    {},                                        kTm5},
        {kTm5,                      elapsed,                &S::nextPage,          {},                                        kDownloadingFirmwareTm1},
        {kTm5,                      elapsed,                {},                    &S::startVerifying,                        kVerifying},
        {kDownloadingFirmwareTm1,   &S::m_pendingTimeout,   {},                    &S::setCurrentAddress,                     kSettingAddress},
        {kSettingStartAddress,      done,                   {},                    &S::queueReadProgrammMemory,               kReadingProgrammMemory},
        {kReadingProgrammMemory,    failed,                 {},                    &S::retryVerify,                           kSettingStartAddress},
        {kReadingProgrammMemory,    done,                   &S::verifyStep,        &S::queueStartApplication,                 kStartingApplication},
        {kReadingProgrammMemory,    done,                   &S::isNewPage,         &S::setCurrentAddress,                     kSettingStartAddress},
        {kReadingProgrammMemory,    done,                   {},                    &S::queueReadProgrammMemory,               kReadingProgrammMemory},
        {kStartingApplication,      done,                   {},                    {&S::clearPages, &S::downloadDone},        kIdle},
        {kStartingApplication,      failed,                 {},                    {},                                        kTm2},
        {kStartingApplication,      timeout,                {},                    {},                                        kTm3},
    };
};

CDownload::CDownload(CKMTReader* reader, CKMTWriter* writer, CKmtVersions* versions, OXF::OMThread* thread)
    : TAslReactive(thread), CKmtCommand(reader, writer), m_versions(versions), m_updateTable(versions)
{
    // The chart needs a thread other than the main one: its guards read the whole firmware file,
    // which would hold up the main thread.
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

CDownload::~CDownload()
{
    // Both time sources are stopped before the pages go, so that no wait is left to elapse for a
    // run whose pages are deleted.
    stop();
    cancelTimeout(m_pendingTimeout);
    clearPages();
}

// Loads the update table, from which readFirmware() later takes the file name. Returns false when
// there is no persistence manager.
bool CDownload::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(m_updateTable);
}

void CDownload::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    // Set before the query is queued, since its report arrives while the chart is still in
    // downloadIdle, where done enters downloadRunning only for a requested run.
    m_runRequested = true;
    getVersion('B');
}

// --- the single commands' reports -------------------------------------------------------------

void CDownload::commandDone()
{
    sendOrFail(new evASLCommandDone);
}

void CDownload::commandFailed()
{
    sendOrFail(new evASLCommandFailed);
}

void CDownload::commandTimeout()
{
    sendOrFail(new evASLCommandTimeout);
}

void CDownload::modeIs(char mode)
{
    sendOrFail(new evASLModeIs(static_cast<unsigned char>(mode)));
}

void CDownload::pageSizeIs(std::int32_t words)
{
    // The size has to be stored before the done event goes out, because that event makes the chart
    // read the firmware file, which checks the page size.
    CPage::setPageSizeWords(words);
    sendOrFail(new evASLCommandDone);
}

void CDownload::downloadIsNecessary()
{
    trace(TCSI::Level::Info, "downloadIsNecessary");
    if (m_client != nullptr) m_client->downloadIsNecessary();
    finish();
}

void CDownload::receive(const MSGI::CMsgTimer&)
{
    // Tells startTimer() that no timer is running any more, so it need not stop one.
    m_timerElapsed = true;
    sendOrFail(new evASLTimeElapsed);
}

bool CDownload::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Forgets the destroyed timeout, so that neither cancelPageWait() nor the destructor hands a
    // dead pointer to cancelTimeout(). Other timeouts are left to the base class.
    if (timeout != m_pendingTimeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_pendingTimeout = nullptr;
    return true;
}

// --- completions ------------------------------------------------------------------------------

void CDownload::downloadDone()
{
    trace(TCSI::Level::Info, "downloadDone");
    m_runRequested = false;
    if (m_client != nullptr) m_client->commandDone();
    finish();
}

void CDownload::downloadFailed()
{
    trace(TCSI::Level::Error, "KMT-Command execution command CDownload failed.");
    m_runRequested = false;
    // The reader's device is reset and the writer released before the client hears of the failure,
    // so a command it starts in response does not meet the state of the failed one.
    m_reader->resetUartDevice();
    m_writer->notifyStreamSent();
    if (m_client != nullptr) m_client->commandFailed();
    finish();
}

// Reached when the file gives no usable pages. Unlike downloadFailed() it leaves the UART alone,
// since the last command to the foot had succeeded.
void CDownload::readingFailed()
{
    trace(TCSI::Level::Info, "Download failed: Problems in reading from USB-Stick or compatibility of versions.");
    m_runRequested = false;
    clearPages();
    m_updateTable.clearVersions();
    if (m_client != nullptr) m_client->commandFailed();
    finish();
}

// --- actions ----------------------------------------------------------------------------------

void CDownload::queue(CKmtCommand* command)
{
    // Passing this as the client brings the command's result back through the report methods
    // above, which turn it into events. The runner must be set before a run starts.
    QEL_ASSERT(m_runner != nullptr && command != nullptr);
    m_runner->addCommand(command, this);
}

void CDownload::getVersion(char letter)
{
    // The letter is held by the command class, not by the queued command, so it is set first, and
    // the chart waits for one answer before it asks for the next version.
    CGetVersion::setVersionLetter(letter);
    queue(m_getVersion);
}

void CDownload::queryMode()
{
    // Bounds the loop between kGettingMode and kStartingBootloaderMode. A foot that keeps
    // answering 'a' is asked kMaxModeQueries times; the next call sends a failed event instead,
    // which ends the run through kTm2.
    if (m_counter < static_cast<std::uint32_t>(kMaxModeQueries)) {
        queue(m_getMode);
        ++m_counter;
        return;
    }
    trace(TCSI::Level::Info, "cannot switch KMT-Foot from ApplicationMode to BootloaderMode.");
    sendOrFail(new evASLCommandFailed);
}

void CDownload::setAddress(std::size_t page)
{
    // The address about to be set belongs to the new page, so the mark is taken back; otherwise
    // the next done report would set the address again instead of reading on.
    m_newPage = false;
    CSetAddress::setAddress(static_cast<std::uint32_t>(m_pages[page]->getWordAddress()));
    queue(m_setAddress);
}

void CDownload::startTimer(std::uint32_t milliseconds)
{
    if (!m_timerElapsed) stop();
    m_timerElapsed = false;
    startOnce(milliseconds);
}

void CDownload::showUsbMessage()
{
    if (MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance()) {
        if (MSBI::IMsgBus* bus = manager->getMsgBus()) bus->send(new MSBI::CMsgUIMessageBox(kUsbMessage, ""));
    }
    trace(TCSI::Level::Error, "Message: ", kUsbMessage);
}

bool CDownload::readFirmware()
{
    clearPages();
    const std::string& name = m_updateTable.getFileName();
    const std::int32_t words = CPage::getPageSizeWords();
    std::string fault;
    // A size outside 1 to kMaxPageSizeWords sets the fault at once, and the loop below then reads
    // nothing.
    if (words < 1 || words > CGetPageSize::kMaxPageSizeWords) {
        fault = "the foot's page size of " + std::to_string(words) + " words cannot be written";
    }
    SERI::CTextFileInput input(name, SERI::kFormatText);
    std::size_t bytes = 0;
    // Takes one page per record start until no ':' follows, the input turns bad or a fault is
    // found. A damaged page still goes into the list, where clearPages() deletes it with the rest.
    while (fault.empty() && input.getState() == SERI::IStreamer::kStateGood && CPage::expect(":", input)) {
        auto* page = new CPage;
        page->readFrom(input);
        bytes += static_cast<std::size_t>(page->getSize());
        if (page->isDamaged()) fault = page->getFault();
        // Checked after every page, so an oversized file stops the loop early instead of filling
        // the memory.
        if (bytes > kMaxFirmwareBytes) fault = "it holds more than 65536 bytes";
        // An end-of-file record alone makes no page.
        if (page->getSize() > 0 || page->isDamaged()) m_pages.push_back(page);
        else delete page;
    }
    // Pages already read do not count when the input has turned bad. A good input without any page
    // does return true, which is why lacksFirmware() also looks for an empty list.
    if (fault.empty() && input.getState() == SERI::IStreamer::kStateGood) {
        trace(TCSI::Level::Info, "Firmware was read.");
        return true;
    }
    trace(TCSI::Level::Error, "KMT-foot update software file could not be read. Filename:", name);
    if (!fault.empty()) trace(TCSI::Level::Error, "KMT-foot update software file ", name, ": ", fault);
    clearPages();
    return false;
}

// Guard that also advances. With three pages it gives true for indices 1 and 2; the third call
// reaches 3, goes back to 0 and gives false, which starts the verification.
bool CDownload::nextPage()
{
    ++m_current;
    if (m_current < m_pages.size()) {
        m_fillBuffer->setPage(m_pages[m_current]);
        return true;
    }
    m_current = 0;
    return false;
}

void CDownload::retryFillBuffer()
{
    // The transition enters kSettingAddress in either case. At the limit no command is queued, and
    // the failed event sent here takes the chart on to kTm2.
    if (m_counter >= kMaxRetries) {
        sendOrFail(new evASLCommandFailed);
        trace(TCSI::Level::Error, "CFillBuffer failed.");
        return;
    }
    // The count starts at zero in startDownloading() and not in nextPage(), so the pages share one
    // allowance of retries. The retry begins again with the address, as the chart expects.
    ++m_counter;
    m_fillBuffer->setPage(m_pages[m_current]);
    setAddress(m_current);
    trace(TCSI::Level::Error, "CFillBuffer failed. Retry again.");
}

// Goes back to the first word of the first page, whichever page failed. m_counter is left alone,
// because retryVerify() would otherwise never reach its limit.
void CDownload::restartVerification()
{
    m_newPage = false;
    m_verifyOffset = 0;
    m_readProgrammMemory->setAddress(0);
    m_current = 0;
    m_readProgrammMemory->setPage(m_pages.front());
    setAddress(0);
}

// Guard that moves on by one word of two bytes per done report and gives true after the last. With
// two pages of 4 bytes, the first report gives offset 2, the second page 1 at offset 0 with
// m_newPage set, the third offset 2, and the fourth true.
bool CDownload::verifyStep()
{
    m_verifyOffset += 2;
    bool all = false;
    if (m_verifyOffset >= m_pages[m_current]->getSize()) {
        ++m_current;
        m_verifyOffset = 0;
        if (m_current >= m_pages.size()) {
            all = true;
        } else {
            m_newPage = true;
            m_readProgrammMemory->setPage(m_pages[m_current]);
        }
    }
    // After the last word m_current equals the number of pages, so m_pages[m_current] must not be
    // used again until clearPages() has reset it.
    m_readProgrammMemory->setAddress(m_verifyOffset);
    return all;
}

void CDownload::retryVerify()
{
    // As in retryFillBuffer(), the chart enters its address state even at the limit, and the
    // failed event then ends the run from there.
    if (m_counter >= kMaxRetries) {
        sendOrFail(new evASLCommandFailed);
        trace(TCSI::Level::Error, "VerifyData failed.");
        return;
    }
    ++m_counter;
    restartVerification();
    trace(TCSI::Level::Error, "VerifyData failed. Retry again.");
}

void CDownload::clearPages()
{
    // m_fillBuffer and m_readProgrammMemory were given pointers to these pages, so each needs a
    // new setPage() before it is queued again. startDownloading() and restartVerification() see to
    // that.
    for (CPage* page : m_pages) delete page;
    m_pages.clear();
    m_current = 0;
}

// --- states -----------------------------------------------------------------------------------

template <const char* Name>
void CDownload::traceEntry()
{
    // The name is a template argument, so each state gets an entry action without parameters. It
    // has to be a named array, as a string literal is not allowed there.
    trace(TCSI::Level::Info, Name);
}

// The run has ended; it only waits to report.
void CDownload::waitToReport()
{
    // Cleared at the start of the wait, because a late done report would otherwise take the chart
    // from downloadIdle into a new run.
    m_runRequested = false;
    startTimer(10);
}

void CDownload::endTimedOut()
{
    trace(TCSI::Level::Error, "KMT-Command execution command CDownload failed: Command Timeout.");
    m_runRequested = false;
    clearPages();
    onAnswerTimeout();
}

void CDownload::startPageWait()
{
    // This wait is told apart by its timeout pointer, which is the trigger of the chart row, and
    // not by the evASLTimeElapsed event that startTimer() leads to.
    m_pendingTimeout = scheduleTimeout(10, nullptr);
}

void CDownload::cancelPageWait()
{
    cancelTimeout(m_pendingTimeout);
}

void CDownload::startModeQueries()
{
    // The same counter later counts fill retries and then verify retries, so each phase has to set
    // it to zero at its start.
    m_counter = 0;
    queryMode();
}

void CDownload::abortRun()
{
    trace(TCSI::Level::Error, "DoPrpareTerminate while downloading Kmt-Firmware.");
    // The command in progress may still report after the abort; without a requested run that
    // report is dropped in idle.
    m_runRequested = false;
    clearPages();
}

void CDownload::dropReport()
{
    trace(TCSI::Level::Info, "CDownload: report without a run dropped");
}

bool CDownload::isApplicationMode() const
{
    // The cast holds because this guard stands only in a row triggered by evASLModeIs. Any letter
    // other than 'a' is taken as bootloader mode.
    return static_cast<const evASLModeIs&>(*getCurrentEvent()).mode == 'a';
}

bool CDownload::lacksFirmware()
{
    // Reads the file while the foot still has its old firmware: a missing or damaged file ends the
    // run before anything is erased. On success the pages stay in m_pages for the steps that
    // follow.
    return !readFirmware() || m_pages.empty();
}

void CDownload::queueStartBootloaderMode()
{
    queue(m_startBootloaderMode);
}

void CDownload::queuePageSize()
{
    queue(m_getPageSize);
}

void CDownload::queueFillBuffer()
{
    queue(m_fillBuffer);
}

void CDownload::queuePageWrite()
{
    queue(m_pageWrite);
}

void CDownload::queueReadProgrammMemory()
{
    queue(m_readProgrammMemory);
}

void CDownload::queueStartApplication()
{
    queue(m_startApplication);
}

void CDownload::startErase()
{
    // startDownloading() relies on this index when it picks its first page after the erase wait.
    m_current = 0;
    CCommand::setCommand('e');
    queue(m_erase);
}

void CDownload::startDownloading()
{
    // Runs once per download, after the erase. The page is handed to m_fillBuffer now, although
    // the command is queued only when the address has been set and its wait is over.
    m_counter = 0;
    m_fillBuffer->setPage(m_pages[m_current]);
    setAddress(m_current);
}

void CDownload::startVerifying()
{
    // The counter is cleared here and not in restartVerification(), which the retries also use.
    // Fill retries therefore do not use up the verify retries.
    restartVerification();
    m_counter = 0;
}

}  // namespace ASL

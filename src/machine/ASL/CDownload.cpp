#include "machine/ASL/CDownload.h"

#include <array>

#include "framework/OXF/OMStateOf.h"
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

using DownloadLeaf = OXF::OMLeafStateOf<CDownload>;
using DownloadOr = OXF::OMOrStateOf<CDownload>;

// The parent of every state; the root has none.
constexpr std::array<int, CDownload::kStateCount> kParents = [] {
    std::array<int, CDownload::kStateCount> parents{};
    for (int state = 0; state < CDownload::kStateCount; ++state) {
        if (state == CDownload::kRoot) parents[state] = -1;
        else if (state == CDownload::kWorking || state == CDownload::kTerminationPrepared) parents[state] = CDownload::kRoot;
        else if (state == CDownload::kDownloadIdle || state == CDownload::kDownloadRunning) parents[state] = CDownload::kWorking;
        else if (state < CDownload::kDownloadRunning) parents[state] = CDownload::kDownloadIdle;
        else if (state == CDownload::kPreparingDownload || state == CDownload::kDownloadingFirmware ||
                 state == CDownload::kVerifying || state == CDownload::kStartingApplication) {
            parents[state] = CDownload::kDownloadRunning;
        } else if (state < CDownload::kDownloadingFirmware) parents[state] = CDownload::kPreparingDownload;
        else if (state < CDownload::kVerifying) parents[state] = CDownload::kDownloadingFirmware;
        else parents[state] = CDownload::kVerifying;
    }
    return parents;
}();

bool isComposite(int state)
{
    switch (state) {
    case CDownload::kRoot:
    case CDownload::kWorking:
    case CDownload::kDownloadIdle:
    case CDownload::kDownloadRunning:
    case CDownload::kPreparingDownload:
    case CDownload::kDownloadingFirmware:
    case CDownload::kVerifying: return true;
    default: return false;
    }
}

// Whether ancestor is state or one of its parents.
bool contains(int ancestor, int state)
{
    for (; state >= 0; state = kParents[static_cast<std::size_t>(state)]) {
        if (state == ancestor) return true;
    }
    return false;
}

}  // namespace

struct CDownload::CStates {
    explicit CStates(CDownload& o) : root(o, kRoot)
    {
        for (int state = kWorking; state < kStateCount; ++state) {
            OXF::OMState* parent = states[static_cast<std::size_t>(kParents[static_cast<std::size_t>(state)])];
            if (isComposite(state)) {
                composites.push_back(std::make_unique<DownloadOr>(o, state, parent));
                states[static_cast<std::size_t>(state)] = composites.back().get();
            } else {
                leaves.push_back(std::make_unique<DownloadLeaf>(o, state, parent, &root));
                states[static_cast<std::size_t>(state)] = leaves.back().get();
            }
        }
    }
    OXF::OMState& of(int state) { return *states[static_cast<std::size_t>(state)]; }

    OXF::OMComponentStateOf<CDownload> root;
    std::array<OXF::OMState*, kStateCount> states{&root};
    std::vector<std::unique_ptr<DownloadOr>> composites;
    std::vector<std::unique_ptr<DownloadLeaf>> leaves;
};

CDownload::CDownload(CKMTReader* reader, CKMTWriter* writer, CKmtVersions* versions, OXF::OMThread* thread)
    : OMReactive(thread), CKmtCommand(reader, writer), m_versions(versions), m_updateTable(versions),
      m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root);
}

CDownload::~CDownload()
{
    stop();
    cancelTimeout(m_pendingTimeout);
    clearPages();
}

bool CDownload::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(m_updateTable);
}

void CDownload::start(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CDownload::prepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

bool CDownload::isIn(State state) const
{
    return state == kRoot || m_states->of(state).isIn();
}

void CDownload::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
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
    m_timerElapsed = true;
    sendOrFail(new evASLTimeElapsed);
}

bool CDownload::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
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
    m_reader->resetUartDevice();
    m_writer->notifyStreamSent();
    if (m_client != nullptr) m_client->commandFailed();
    finish();
}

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
    QEL_ASSERT(m_runner != nullptr && command != nullptr);
    m_runner->addCommand(command, this);
}

void CDownload::getVersion(char letter)
{
    CGetVersion::setVersionLetter(letter);
    queue(m_getVersion);
}

void CDownload::queryMode()
{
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
    if (words < 1 || words > CGetPageSize::kMaxPageSizeWords) {
        fault = "the foot's page size of " + std::to_string(words) + " words cannot be written";
    }
    SERI::CTextFileInput input(name, SERI::kFormatText);
    std::size_t bytes = 0;
    while (fault.empty() && input.getState() == SERI::IStreamer::kStateGood && CPage::expect(":", input)) {
        auto* page = new CPage;
        page->readFrom(input);
        bytes += static_cast<std::size_t>(page->getSize());
        if (page->isDamaged()) fault = page->getFault();
        if (bytes > kMaxFirmwareBytes) fault = "it holds more than 65536 bytes";
        // An end-of-file record alone makes no page.
        if (page->getSize() > 0 || page->isDamaged()) m_pages.push_back(page);
        else delete page;
    }
    if (fault.empty() && input.getState() == SERI::IStreamer::kStateGood) {
        trace(TCSI::Level::Info, "Firmware was read.");
        return true;
    }
    trace(TCSI::Level::Error, "KMT-foot update software file could not be read. Filename:", name);
    if (!fault.empty()) trace(TCSI::Level::Error, "KMT-foot update software file ", name, ": ", fault);
    clearPages();
    return false;
}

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
    if (m_counter >= kMaxRetries) {
        sendOrFail(new evASLCommandFailed);
        trace(TCSI::Level::Error, "CFillBuffer failed.");
        return;
    }
    ++m_counter;
    m_fillBuffer->setPage(m_pages[m_current]);
    setAddress(m_current);
    trace(TCSI::Level::Error, "CFillBuffer failed. Retry again.");
}

void CDownload::restartVerification()
{
    m_newPage = false;
    m_verifyOffset = 0;
    m_readProgrammMemory->setAddress(0);
    m_current = 0;
    m_readProgrammMemory->setPage(m_pages.front());
    setAddress(0);
}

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
    m_readProgrammMemory->setAddress(m_verifyOffset);
    return all;
}

void CDownload::retryVerify()
{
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
    for (CPage* page : m_pages) delete page;
    m_pages.clear();
    m_current = 0;
}

// --- states -----------------------------------------------------------------------------------

void CDownload::entryAction(int state)
{
    const auto info = [](const char* text) { trace(TCSI::Level::Info, text); };
    switch (state) {
    case kDownloadIdle: info("downloadIdle"); break;
    case kTm3:
    case kTm2:
    case kTm1:
        // The run has ended; it only waits to report.
        m_runRequested = false;
        startTimer(10);
        break;
    case kTm4:
    case kDownloadingFirmwareTm3:
    case kTm5: startTimer(10); break;
    case kTm: startTimer(1200); break;
    case kDownloadingFirmwareTm2: startTimer(160); break;
    case kTimeout:
        trace(TCSI::Level::Error, "KMT-Command execution command CDownload failed: Command Timeout.");
        m_runRequested = false;
        clearPages();
        onAnswerTimeout();
        break;
    case kWrongResult:
        clearPages();
        downloadFailed();
        break;
    case kReadingFailed: readingFailed(); break;
    case kPreparingDownload: info("preparingDownload"); break;
    case kGettingMode: info("gettingMode"); break;
    case kStartingBootloaderMode: info("startingBootloaderMode"); break;
    case kGettingBootloaderVersion: info("gettingBootloaderVersion"); break;
    case kGettingApplicationVersion: info("gettingApplicationVersion"); break;
    case kGettingHardwareVersion: info("gettingHardwareVersion"); break;
    case kGettingPageSize: info("gettingPageSize"); break;
    case kErasingChip: info("erasingChip"); break;
    case kDownloadingFirmware: info("downloadingFirmware"); break;
    case kDownloadingFirmwareTm1: m_pendingTimeout = scheduleTimeout(10, nullptr); break;
    case kVerifying: info("verifying"); break;
    case kStartingApplication: info("startingApplication"); break;
    default: break;
    }
}

void CDownload::exitAction(int state)
{
    if (state == kDownloadingFirmwareTm1) cancelTimeout(m_pendingTimeout);
}

int CDownload::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->of(kWorking).enterDefault();
    case kWorking: return m_states->of(kDownloadIdle).enterDefault();
    case kDownloadIdle: return m_states->of(kIdle).enterDefault();
    case kDownloadRunning: return m_states->of(kPreparingDownload).enterDefault();
    case kPreparingDownload:
        m_counter = 0;
        queryMode();
        return m_states->of(kGettingMode).enterDefault();
    case kDownloadingFirmware: return m_states->of(kSettingAddress).enterDefault();
    default: return m_states->of(kSettingStartAddress).enterDefault();
    }
}

int CDownload::go(int source, int target)
{
    const auto parentOf = [](int state) { return kParents[static_cast<std::size_t>(state)]; };
    int common = parentOf(source);
    while (!contains(common, target) || common == target) common = parentOf(common);
    // The child of the common parent that holds the source.
    int left = source;
    while (parentOf(left) != common) left = parentOf(left);
    m_states->of(left).exitState();
    // The states between the common parent and the target, outermost first.
    std::vector<int> path;
    for (int state = parentOf(target); state != common; state = parentOf(state)) path.insert(path.begin(), state);
    for (int state : path) m_states->of(state).enterState();
    m_states->of(target).enterDefault();
    return eventConsumed;
}

// --- transitions ------------------------------------------------------------------------------

int CDownload::takeInRunning(int state, const OXF::IOxfEvent& event)
{
    const auto is = [&event](std::int16_t id) { return event.isTypeOf(id); };
    const bool done = is(evASLCommandDone::eventId);
    const bool elapsed = is(evASLTimeElapsed::eventId);
    switch (state) {
    case kGettingMode:
        if (!is(evASLModeIs::eventId)) return 0;
        if (static_cast<const evASLModeIs&>(event).mode == 'a') {
            queue(m_startBootloaderMode);
            return go(state, kStartingBootloaderMode);
        }
        getVersion('B');
        return go(state, kGettingBootloaderVersion);
    case kStartingBootloaderMode:
        if (!done) return 0;
        queryMode();
        return go(state, kGettingMode);
    case kGettingBootloaderVersion:
        if (!done) return 0;
        getVersion('E');
        return go(state, kGettingApplicationVersion);
    case kGettingApplicationVersion:
        if (!done) return 0;
        getVersion('H');
        return go(state, kGettingHardwareVersion);
    case kGettingHardwareVersion:
        if (!done) return 0;
        queue(m_getPageSize);
        return go(state, kGettingPageSize);
    case kGettingPageSize:
        if (!done) return 0;
        if (!readFirmware() || m_pages.empty()) {
            showUsbMessage();
            return go(kPreparingDownload, kTm1);
        }
        m_current = 0;
        CCommand::setCommand('e');
        queue(m_erase);
        return go(state, kErasingChip);
    case kErasingChip: return done ? go(state, kTm) : 0;
    case kTm:
        if (!elapsed) return 0;
        m_counter = 0;
        m_fillBuffer->setPage(m_pages[m_current]);
        setAddress(m_current);
        return go(kPreparingDownload, kDownloadingFirmware);
    case kSettingAddress: return done ? go(state, kDownloadingFirmwareTm2) : 0;
    case kDownloadingFirmwareTm2:
        if (!elapsed) return 0;
        queue(m_fillBuffer);
        return go(state, kFillingBuffer);
    case kFillingBuffer:
        if (done) return go(state, kDownloadingFirmwareTm3);
        return is(evASLCommandFailed::eventId) ? go(state, kTm4) : 0;
    case kTm4:
        if (!elapsed) return 0;
        retryFillBuffer();
        return go(state, kSettingAddress);
    case kDownloadingFirmwareTm3:
        if (!elapsed) return 0;
        queue(m_pageWrite);
        return go(state, kWritingPage);
    case kWritingPage: return done ? go(state, kTm5) : 0;
    case kTm5:
        if (!elapsed) return 0;
        if (nextPage()) return go(state, kDownloadingFirmwareTm1);
        restartVerification();
        m_counter = 0;
        return go(kDownloadingFirmware, kVerifying);
    case kDownloadingFirmwareTm1:
        if (!is(OXF::OMTimeoutEventId) || &event != m_pendingTimeout) return 0;
        setAddress(m_current);
        return go(state, kSettingAddress);
    case kSettingStartAddress:
        if (!done) return 0;
        queue(m_readProgrammMemory);
        return go(state, kReadingProgrammMemory);
    case kReadingProgrammMemory:
        if (is(evASLCommandFailed::eventId)) {
            retryVerify();
            return go(state, kSettingStartAddress);
        }
        if (!done) return 0;
        if (verifyStep()) {
            queue(m_startApplication);
            return go(kVerifying, kStartingApplication);
        }
        if (m_newPage) {
            setAddress(m_current);
            return go(state, kSettingStartAddress);
        }
        queue(m_readProgrammMemory);
        return go(state, kReadingProgrammMemory);
    case kStartingApplication:
        if (done) {
            clearPages();
            m_states->of(kDownloadRunning).exitState();
            downloadDone();
            m_states->of(kDownloadIdle).enterState();
            m_states->of(kIdle).enterDefault();
            return eventConsumed;
        }
        if (is(evASLCommandFailed::eventId)) return go(kDownloadRunning, kTm2);
        return is(evASLCommandTimeout::eventId) ? go(kDownloadRunning, kTm3) : 0;
    default: return 0;
    }
}

int CDownload::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const bool failed = is(evASLCommandFailed::eventId);
    const bool timeout = is(evASLCommandTimeout::eventId);
    switch (state) {
    case kWorking:
        if (!is(evASLDoPrepareTerminate::eventId)) return 0;
        return go(kWorking, kTerminationPrepared);
    case kDownloadRunning:
        if (!is(evASLDoPrepareTerminate::eventId)) return 0;
        trace(TCSI::Level::Error, "DoPrpareTerminate while downloading Kmt-Firmware.");
        m_runRequested = false;
        clearPages();
        return go(kDownloadRunning, kIdle);
    case kDownloadIdle: {
        if (!is(evASLCommandDone::eventId) && !failed && !timeout) return 0;
        if (!m_runRequested) {
            trace(TCSI::Level::Info, "CDownload: report without a run dropped");
            return eventConsumed;
        }
        if (failed) return go(kDownloadIdle, kWrongResult);
        if (timeout) return go(kDownloadIdle, kTimeout);
        return go(kDownloadIdle, kDownloadRunning);
    }
    case kTm3: return is(evASLTimeElapsed::eventId) ? go(state, kTimeout) : 0;
    case kTm2: return is(evASLTimeElapsed::eventId) ? go(state, kWrongResult) : 0;
    case kTm1: return is(evASLTimeElapsed::eventId) ? go(state, kReadingFailed) : 0;
    case kPreparingDownload:
    case kDownloadingFirmware:
    case kVerifying:
        if (timeout) return go(state, kTm3);
        return failed ? go(state, kTm2) : 0;
    case kTerminationPrepared: return eventConsumed;
    case kIdle:
    case kTimeout:
    case kWrongResult:
    case kReadingFailed:
    case kRoot: return 0;
    default: return takeInRunning(state, *event);
    }
}

}  // namespace ASL

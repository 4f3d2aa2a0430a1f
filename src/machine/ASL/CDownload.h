// The sensor foot's firmware download, one composite command: queued on one command runner,
// it runs about twenty single commands on a second runner and answers its client commandDone,
// commandFailed or commandTimeout. A run: bootloader version 'B'; mode 'J' (a foot in its
// application is sent 'P' and asked again, at most five queries); versions 'B', 'E', 'H';
// page size 'S'; the file the update table names ("KMTApplicationAABB.hex", Intel HEX) read
// into pages; chip erase 'e' and 1200 ms; per page set address, 160 ms, fill buffer, 10 ms,
// page write, 10 ms and, before the next page, 10 ms; then every page read back word by word
// from the first page's address (a new address at each page); start the application 'Z'.
// Budgets per run: two fill-buffer retries and two verification restarts.
//
// Every end leaves the page list empty and rests in downloadIdle: wrongResult (commandFailed,
// UART reset, writer released), timeout (the command base's time-out rule: the runner runs the
// download again while its count allows) or readingFailed (the file: a message box, the table's
// rows cleared, commandFailed); during a run each is reached after 10 ms.
//
// The file is read and checked before anything is erased: a missing or damaged file (see
// CPage.h), a file without data and a page size outside 1 to 128 words end the run without
// touching the foot's flash. Reports that come while no run was asked for (a late answer)
// start nothing.
//
// States: working with downloadIdle (idle, tm3, tm2, tm1, timeout, wrongResult, readingFailed)
// and downloadRunning (preparingDownload: gettingMode, startingBootloaderMode,
// gettingBootloaderVersion, gettingApplicationVersion, gettingHardwareVersion, gettingPageSize,
// erasingChip, tm; downloadingFirmware: settingAddress, downloadingFirmware_tm2, fillingBuffer,
// tm4, downloadingFirmware_tm3, writingPage, tm5, downloadingFirmware_tm1; verifying:
// settingStartAddress, readingProgrammMemory; startingApplication), and terminationPrepared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/CUpdateTable.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TAslReactive.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CAslConfigurations;
class CCommand;
class CCommandRunner;
class CFillBuffer;
class CGetMode;
class CGetPageSize;
class CGetVersion;
class CPage;
class CPageWrite;
class CReadProgrammMemory;
class CSetAddress;
class CStartApplication;
class CStartBootloaderMode;

class CDownload : public TAslReactive<CDownload>, public CKmtCommand, public IKMTFootCB, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    enum State {
        kRoot,
        kWorking,
        kDownloadIdle,
        kIdle,
        kTm3,
        kTm2,
        kTm1,
        kTimeout,
        kWrongResult,
        kReadingFailed,
        kDownloadRunning,
        kPreparingDownload,
        kGettingMode,
        kStartingBootloaderMode,
        kGettingBootloaderVersion,
        kGettingApplicationVersion,
        kGettingHardwareVersion,
        kGettingPageSize,
        kErasingChip,
        kTm,
        kDownloadingFirmware,
        kSettingAddress,
        kDownloadingFirmwareTm2,
        kFillingBuffer,
        kTm4,
        kDownloadingFirmwareTm3,
        kWritingPage,
        kTm5,
        kDownloadingFirmwareTm1,
        kVerifying,
        kSettingStartAddress,
        kReadingProgrammMemory,
        kStartingApplication,
        kTerminationPrepared,
        kStateCount
    };

    static constexpr std::int32_t kMaxModeQueries = 5;
    static constexpr std::uint32_t kMaxRetries = 2;
    // A firmware image holds at most this many bytes (the foot's 16-bit byte addresses).
    static constexpr std::size_t kMaxFirmwareBytes = 65536;
    static constexpr const char* kUsbMessage =
        "Please check if USB-stick is connected and if update software is on USB-stick.";

    // On that worker thread (null or the framework main thread is a failed check).
    CDownload(CKMTReader* reader, CKMTWriter* writer, CKmtVersions* versions, OXF::OMThread* thread);
    ~CDownload() override;

    void setConfigurations(CAslConfigurations* configuration) { m_configuration = configuration; }
    void setVersions(CKmtVersions* versions) { m_versions = versions; }
    void setEraseCommand(CCommand* command) { m_erase = command; }
    void setCommandRunner(CCommandRunner* runner) { m_runner = runner; }
    void setFillBuffer(CFillBuffer* command) { m_fillBuffer = command; }
    void setGetMode(CGetMode* command) { m_getMode = command; }
    void setGetPageSize(CGetPageSize* command) { m_getPageSize = command; }
    void setGetVersion(CGetVersion* command) { m_getVersion = command; }
    void setPageWrite(CPageWrite* command) { m_pageWrite = command; }
    void setReadProgrammMemory(CReadProgrammMemory* command) { m_readProgrammMemory = command; }
    void setSetAddress(CSetAddress* command) { m_setAddress = command; }
    void setStartApplication(CStartApplication* command) { m_startApplication = command; }
    void setStartBootloaderMode(CStartBootloaderMode* command) { m_startBootloaderMode = command; }

    // Asks the bootloader version; its answer starts the run.
    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;
    bool isUpdateNecessary() { return m_updateTable.isUpdateNecessary(); }
    // Loads "KmtUpdateTable"; true when the persistence manager exists and the load succeeded.
    virtual bool readConfiguration();
    // Its manager's names for doStart and doPrepareTerminate.
    void start(SYMI::CConfirmationTokenPtr token) { doStart(std::move(token)); }
    void prepareTerminate(SYMI::CConfirmationTokenPtr token) { doPrepareTerminate(std::move(token)); }

    CUpdateTable& getUpdateTable() { return m_updateTable; }
    std::size_t getPageCount() const { return m_pages.size(); }

    // The single commands' reports, as events to this object.
    void commandDone() override;
    void commandFailed() override;
    void commandTimeout() override;
    void modeIs(char mode) override;
    void pageSizeIs(std::int32_t words) override;
    void downloadIsNecessary() override;

    void receive(const MSGI::CMsgTimer& tick) override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

protected:
    virtual void downloadFailed();
    virtual void downloadDone();

private:
    struct CChart;

    void queue(CKmtCommand* command);
    void getVersion(char letter);
    void queryMode();
    void setAddress(std::size_t page);
    void startTimer(std::uint32_t milliseconds);
    bool readFirmware();
    void showUsbMessage();
    bool nextPage();
    void retryFillBuffer();
    void restartVerification();
    bool verifyStep();
    void retryVerify();
    void clearPages();
    void readingFailed();

    // The statechart's actions and guards.
    template <const char* Name>
    void traceEntry();
    void waitToReport();
    void waitShortly() { startTimer(10); }
    void waitForErase() { startTimer(1200); }
    void waitForAddress() { startTimer(160); }
    void endTimedOut();
    void startPageWait();
    void cancelPageWait();
    void startModeQueries();
    void abortRun();
    void dropReport();
    void queueStartBootloaderMode();
    void queuePageSize();
    void queueFillBuffer();
    void queuePageWrite();
    void queueReadProgrammMemory();
    void queueStartApplication();
    void askBootloaderVersion() { getVersion('B'); }
    void askApplicationVersion() { getVersion('E'); }
    void askHardwareVersion() { getVersion('H'); }
    void setCurrentAddress() { setAddress(m_current); }
    void startErase();
    void startDownloading();
    void startVerifying();
    bool isWithoutRun() const { return !m_runRequested; }
    bool isApplicationMode() const;
    // Reads the firmware; true when there is none to write.
    bool lacksFirmware();
    bool isNewPage() const { return m_newPage; }

    CAslConfigurations* m_configuration = nullptr;
    CKmtVersions* m_versions = nullptr;
    CCommand* m_erase = nullptr;
    CCommandRunner* m_runner = nullptr;
    CFillBuffer* m_fillBuffer = nullptr;
    CGetMode* m_getMode = nullptr;
    CGetPageSize* m_getPageSize = nullptr;
    CGetVersion* m_getVersion = nullptr;
    CPageWrite* m_pageWrite = nullptr;
    CReadProgrammMemory* m_readProgrammMemory = nullptr;
    CSetAddress* m_setAddress = nullptr;
    CStartApplication* m_startApplication = nullptr;
    CStartBootloaderMode* m_startBootloaderMode = nullptr;

    std::vector<CPage*> m_pages;
    std::size_t m_current = 0;
    std::int32_t m_verifyOffset = 0;
    bool m_newPage = false;
    std::uint32_t m_counter = 0;
    bool m_timerElapsed = true;
    OXF::IOxfTimeout* m_pendingTimeout = nullptr;
    // A run was asked for by execute and has not ended.
    bool m_runRequested = false;
    CUpdateTable m_updateTable;
};

}  // namespace ASL

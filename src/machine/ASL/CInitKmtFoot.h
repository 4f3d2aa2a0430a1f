// The sensor foot's initialisation, one composite command: run on one command runner, it runs
// the single commands on a second runner (setCommandRunner) and answers applicationStarted
// (the foot runs its application and the resolutions are read), downloadIsNecessary (the
// update table names newer firmware for it) or commandFailed. The order: application version
// 'E', bootloader 'B', hardware 'H', the update decision, mode 'J'; a foot outside its
// application gets 'E' and 'Z' and is asked 'J' again; then the X and Y resolutions until
// stable. A failed resolution read sets isResolutionReadFailed; a time-out of the first request
// or of a resolution read clears every version first.
//
// Reports of the single commands that come while no run was asked for (a late answer after a
// reported failure) start nothing.
//
// States: working with initKmtFootIdle (idle, sendingCommandFailed) and initRunning
// (gettingBootloaderVersion, gettingHardwareVersion, gettingMode, startingApplication,
// gettingResolutionX, gettingResolutionY), and terminationPrepared.
#pragma once

#include <cstdint>

#include "framework/TCSI/CObservableReactive.h"
#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TAslReactive.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CCommandRunner;
class CDownload;
class CGetMode;
class CGetResolutionX;
class CGetResolutionY;
class CGetVersion;
class CKmtVersions;
class CStartApplication;

class CInitKmtFoot : public TAslReactive<CInitKmtFoot, TCSI::CObservableReactive>, public CKmtCommand, public IKMTFootCB {
public:
    enum State {
        kRoot,
        kWorking,
        kInitKmtFootIdle,
        kIdle,
        kSendingCommandFailed,
        kInitRunning,
        kGettingBootloaderVersion,
        kGettingHardwareVersion,
        kGettingMode,
        kStartingApplication,
        kGettingResolutionX,
        kGettingResolutionY,
        kTerminationPrepared
    };

    // On that worker thread (null or the framework main thread is a failed check).
    CInitKmtFoot(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread);
    ~CInitKmtFoot() override;

    // The runner of the single commands; not the one that runs this command.
    void setCommandRunner(CCommandRunner* runner) { m_runner = runner; }
    void setVersions(CKmtVersions* versions) { m_versions = versions; }
    void setDownload(CDownload* download) { m_download = download; }
    void setGetMode(CGetMode* command) { m_getMode = command; }
    void setGetResolutionX(CGetResolutionX* command) { m_getResolutionX = command; }
    void setGetResolutionY(CGetResolutionY* command) { m_getResolutionY = command; }
    void setGetVersion(CGetVersion* command) { m_getVersion = command; }
    void setStartApplication(CStartApplication* command) { m_startApplication = command; }

    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;
    bool isResolutionReadFailed() const { return m_resolutionReadFailed; }

    // The single commands' reports, as events to this object.
    void applicationStarted() override;
    void commandDone() override;
    void commandFailed() override;
    void commandTimeout() override;
    void downloadIsNecessary() override;
    void modeIs(char mode) override;
    void pageSizeIs(std::int32_t words) override;
    void resolutionIs(float value) override;

private:
    struct CChart;

    void queue(CKmtCommand* command);
    void queueVersion(char letter, const char* text);
    void reportFailure();
    void clearVersions();
    // The entry actions, guards and actions of the rows.
    void enterInitKmtFootIdle();
    void enterGettingBootloaderVersion();
    void enterGettingHardwareVersion();
    void enterGettingMode();
    void enterStartingApplication();
    void enterGettingResolutionX();
    void enterGettingResolutionY();
    bool withoutRun() const { return !m_runRequested; }
    void dropReport();
    void endRun() { m_runRequested = false; }
    void markResolutionReadFailed() { m_resolutionReadFailed = true; }
    bool isUpdateNecessary();
    bool isInApplication() const;
    void queueApplicationVersion();
    void queueResolutionX();
    void queueResolutionY();

    CCommandRunner* m_runner = nullptr;
    CKmtVersions* m_versions = nullptr;
    CDownload* m_download = nullptr;
    CGetMode* m_getMode = nullptr;
    CGetResolutionX* m_getResolutionX = nullptr;
    CGetResolutionY* m_getResolutionY = nullptr;
    CGetVersion* m_getVersion = nullptr;
    CStartApplication* m_startApplication = nullptr;
    bool m_resolutionReadFailed = false;
    // A run was asked for by execute and has not ended.
    bool m_runRequested = false;
};

}  // namespace ASL

// The sensor foot's service information, one composite command: run on one command runner, it
// queues the foot's identification queries on a second runner (setCommandRunner), in this
// order: bootloader, application and hardware version, then, after a 50 ms pause, chassis
// number, serial number and production date. The queries store what the foot answers in the
// versions record, which publishes it. One commandDone when every query succeeded; the first
// failed or timed-out query ends the run with one commandFailed.
//
// States: working with versionsIdle (idle, sendingCommandFailed), gettingVersions
// (gettingApplicationVersion, gettingHardwareVersion) and gettingNumbers (pause,
// gettingSerialNumber, gettingChassisNumber, gettingProductionDate), and terminationPrepared.
// The number states are named one ahead of the query they wait for.
#pragma once

#include <utility>

#include "framework/TCSI/CObservableReactive.h"
#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TAslReactive.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CCommandRunner;
class CGetChassisNumber;
class CGetProductionDate;
class CGetSerialNumber;
class CGetVersion;

class CGetServiceInfo : public TAslReactive<CGetServiceInfo, TCSI::CObservableReactive>,
                        public CKmtCommand,
                        public IKMTFootCB,
                        public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kPauseMs = 50;

    enum State {
        kRoot,
        kWorking,
        kVersionsIdle,
        kIdle,
        kSendingCommandFailed,
        kGettingVersions,
        kGettingApplicationVersion,
        kGettingHardwareVersion,
        kGettingNumbers,
        kPause,
        kGettingSerialNumber,
        kGettingChassisNumber,
        kGettingProductionDate,
        kTerminationPrepared,
        kStateCount
    };

    // On that worker thread (null or the framework main thread is a failed check).
    CGetServiceInfo(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread);
    ~CGetServiceInfo() override;

    void setCommandRunner(CCommandRunner* runner) { m_runner = runner; }
    void setChassisNumberQuery(CGetChassisNumber* query) { m_chassisNumber = query; }
    void setProductionDateQuery(CGetProductionDate* query) { m_productionDate = query; }
    void setSerialNumberQuery(CGetSerialNumber* query) { m_serialNumber = query; }
    void setVersionQuery(CGetVersion* query) { m_version = query; }

    // Its owner's names for doStart and doPrepareTerminate.
    void start(SYMI::CConfirmationTokenPtr token) { doStart(std::move(token)); }
    void prepareTerminate(SYMI::CConfirmationTokenPtr token) { doPrepareTerminate(std::move(token)); }
    // Queues the bootloader-version query.
    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;

    void commandDone() override;
    void commandFailed() override;
    void commandTimeout() override;
    void pageSizeIs(std::int32_t words) override;
    void receive(const MSGI::CMsgTimer& tick) override;
    void startPolling(std::uint32_t periodMs);
    void stopPolling();

private:
    struct CChart;

    // Its terminationPrepared takes nothing.
    int rootTakeEvent() override { return OMReactive::rootTakeEvent(); }
    void queueVersion(char letter, const char* name);
    void queue(CKmtCommand* query, const char* name);
    // The entry actions and actions of the rows.
    void enterVersionsIdle();
    void reportFailure();
    void enterGettingVersions();
    void enterGettingNumbers();
    void startPause() { startPolling(kPauseMs); }
    void queueApplicationVersion() { queueVersion('E', "gettingApplicationVersion"); }
    void queueHardwareVersion() { queueVersion('H', "gettingHardwareVersion"); }
    void queueChassisNumber();
    void queueSerialNumber();
    void queueProductionDate();
    void sendCommandDone();

    CCommandRunner* m_runner = nullptr;
    CGetChassisNumber* m_chassisNumber = nullptr;
    CGetProductionDate* m_productionDate = nullptr;
    CGetSerialNumber* m_serialNumber = nullptr;
    CGetVersion* m_version = nullptr;
};

}  // namespace ASL

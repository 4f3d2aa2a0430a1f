// The trace controller: where trace lines go once the trace subsystem runs. After its start it
// waits 2 seconds for a trace monitor (a PC tool on the serial protocol); without one, lines go
// to the console. A monitor command connects: the trace log is dumped to the monitor and from
// then on every enabled line goes to it as a binary trace record; a connection failure resets
// every channel level and gives the console back. Commands are carried out in arrival order,
// however many come at once; the monitor belongs to the link of the command that connected it,
// and its replies and records go only there: commands of a tool that has gone are dropped, and
// a command from the next tool waits until the loss of the old one has been handled. The
// controller owns the local trace log
// (CLogController) and the log-to-file controller, records failed checks, drains the log
// before a fatal stop and reads it back for the display's trace snapshot.
//
// The statechart and everything it calls run on the trace thread. The ITraceController
// operations may be called from any thread; drain, logSnapshot and onAssertionFailed block
// their caller until the trace thread has done the work (on the trace thread itself they do
// it at once). The protocol callbacks only post events.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/OSSI/CMutex.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMTableReactive.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "framework/TCSI/ITraceController.h"
#include "system/TCS/CTraceChannelAdmin.h"
#include "system/VER/CVersionInfo.h"

namespace OXF {
class OMOSEventFlag;
}  // namespace OXF

namespace TCS {

class CLogController;
class CLogToFileController;

class CTraceController : public OXF::OMTableReactive<CTraceController>, public TCSI::ITraceController {
public:
    // How long the blocking operations wait, and the start window for a first command.
    static constexpr std::uint32_t waitMs = 2000;
    static constexpr std::int32_t startWindowMs = 2000;
    // Pending connection failures beyond this many are dropped.
    static constexpr std::uint32_t maximumPendingFailures = 10;
    // The thread id of failures reported through the abort handler.
    static constexpr std::uint32_t abortThreadId = 0xFFFF;

    // Creates the log controller on the same thread; the file-access factory and the OS
    // service must be installed.
    explicit CTraceController(OXF::OMThread* thread);
    // Gives both ports back to the serial protocol; deletes the log controllers.
    ~CTraceController() override;

    void drain() override;
    void logSnapshot(std::vector<CTraceRecord>& records) override;
    TCSI::CTraceWriterPtr createFileWriter(const char* fileName) override;
    TCSI::CTraceWriterPtr createLogWriter() override;
    TCSI::CTraceWriterPtr getWriter() override;
    void getTime(std::int32_t& seconds, std::int32_t& milliseconds) override;
    bool isLogToFileEnabled() override;
    bool isConnected() override { return m_connected.load(std::memory_order_acquire); }
    void onAssertionFailed(std::uint32_t threadId, const char* sourceFile, std::int32_t line) override;
    void waitForThreadReport() override;

    // From the protocol callbacks, on the serial protocol's threads.
    virtual void onConnectionFailed();
    virtual void onMonitorReceived();
    virtual void onMonitorSent();

    // The ports of protocol ids 80 and 81 (set once by the manager).
    void setTracePort(SPDI::IProtokollPort* port) { m_tracePort.store(port, std::memory_order_release); }
    void setMonitorPort(SPDI::IProtokollPort* port) { m_monitorPort.store(port, std::memory_order_release); }

    CLogController& getLogController() { return *m_logController; }
    CLogToFileController* getLogToFileController() const { return m_logToFile.load(std::memory_order_acquire); }
    CTraceChannelAdmin& getChannelAdmin() { return m_admin; }
    const VER::CVersionInfo& getVersion() const { return m_version; }

    // Reports the failure through the installed controller and ends the process.
    [[noreturn]] static void abortHandler(std::uint32_t line, const char* file);
    // Whole seconds and milliseconds of an elapsed time.
    static void splitTime(const OSSI::CTimeValue& elapsed, std::int32_t& seconds, std::int32_t& milliseconds);

    enum State { ROOT, Working, newStarting, Disconnected, Connected, AssertionFailed };
    bool isInState(State state) const { return isIn(state); }
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    // The statechart's guards and actions.
    void openStartWindow();
    void closeStartWindow();
    void enterDisconnected();
    void enterConnected();
    void recordTakenFailure();
    void recordTakenFailureAndSignal();
    void sendTakenFailure();
    void releaseSentFailure();
    void createLogToFile();
    void drainLog();
    void readTakenSnapshot();
    // Whether a command of the tool that is there waits (it is kept as the next one); the
    // commands of a tool that has gone are dropped on the way.
    bool hasCommand();
    // Carries out the kept command, which connects; the commands that came with it follow
    // on entering Connected.
    void connectWithCommand();
    void handleCommands();
    // Carries out every command waiting in the monitor port; a command of the next tool is
    // kept until the loss of the old one has been handled.
    void carryOutWaiting();

    // The next command of the tool that is there, counting the dropped ones.
    bool nextCommand(SPDI::CReaderPtr& message, std::uint32_t& link);
    // Says how many commands of a tool that has gone were dropped since it last said so.
    void traceDropped();
    // Carries out one command; replies go on the link.
    void carryOut(BTI::ITypedReader& in, std::uint32_t link);
    // Posts evTCSMonitorReceived unless one waits already.
    void nudgeCommands();
    void sendThreadReport();
    void sendLogDump();
    void sendDumpWithBanners();
    // A connection failure is reported but not yet handled.
    static bool isFailurePending();

    OXF::OMOSEventFlag* m_assertionRecorded;
    OXF::OMOSEventFlag* m_drainDone;
    std::atomic<bool> m_connected{false};
    // The link the monitor is connected on (0 for a port that does not number links).
    std::atomic<std::uint32_t> m_link{0};
    // A command of a newer link, kept until the old link's loss has been handled.
    SPDI::CReaderPtr m_nextCommand;
    std::uint32_t m_nextCommandLink = 0;
    // The connecting command came with others, carried out once connected.
    bool m_commandsFollow = false;
    std::int32_t m_droppedCommands = 0;
    std::atomic<bool> m_commandsNudged{false};
    // A failure report waits to be sent: its onSent releases the failing thread.
    std::atomic<bool> m_awaitingSent{false};
    OSSI::CTimeValue m_startTime;
    OXF::OMOSEventFlag* m_threadReport;
    OXF::OMOSEventFlag* m_snapshotDone;
    VER::CVersionInfo m_version;
    CTraceChannelAdmin m_admin;
    CLogController* m_logController = nullptr;
    std::atomic<CLogToFileController*> m_logToFile{nullptr};
    std::atomic<SPDI::IProtokollPort*> m_monitorPort{nullptr};
    std::atomic<SPDI::IProtokollPort*> m_tracePort{nullptr};
    OXF::IOxfTimeout* m_startTimeout = nullptr;
    // Serialises the check of a pool and the allocation from it for the posted events.
    OSSI::CMutex m_postLock;
    // One snapshot at a time: the done flag belongs to one caller.
    OSSI::CMutex m_snapshotLock;
};

}  // namespace TCS

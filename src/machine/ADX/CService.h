// The PC dialogue of the data exchange, a statechart on the data exchange's thread. It waits
// for a request, has the command factory build the command, runs it and sends its reply; in
// between it sends the machine's notifications (machine mode, machine state, changed
// parameters) and waits 1000 ms for the PC's acknowledgement of each.
//
//     ROOT
//       Constructed                       evADXStart -> Running
//       Running                           (re-entered after every error state)
//         Online                          (re-entered after every reply and acknowledgement)
//           AcceptCommand                 input armed; a request -> FetchCommand; a waiting
//                                         notification -> CreateNotificationCommand
//           FetchCommand                  -> ProcessCommand, or InvalidCommand
//           ProcessCommand (10000 ms)     done -> SendReply; failed -> CommandExecutionError;
//                                         time-out -> TimeOutError
//           SendReply, TimeOutError (-> CommandTimeout)
//           CreateNotificationCommand     -> SendNotification (or back when none is left)
//           SendNotification (1000 ms)    input armed; data -> CheckResponse; time-out ->
//                                         ResponseTimeout (-> Offline); no PC connected ->
//                                         Online at once, the notification not sent; the
//                                         PC's connection gone -> Online
//           CheckResponse                 ACK or NAK -> Online; anything else -> Offline
//         Offline (2000 ms)               -> Online
//         InvalidCommand, EarlyCommand, CommandTimeout, CommandExecutionError
//
// The statechart's own steps are completion transitions; only the start, the PC's data, a
// producer's note of a waiting notification and a command's end come as events. Queued
// machine-mode and machine-state notifications go first, in order; changed parameters are
// gathered (one entry per id, the newest) and go in one "ParameterData" when no other
// notification waits.
//
// Every request gets one reply: a command's reply, or a "Status" reply with Result "false"
// and Message 26 (the command did not end within 10000 ms; it is given up), 27 (the request
// could not be read or names no command) or 28 (a request came where an acknowledgement was
// due; the service then goes offline). An acknowledgement that comes as a request gets none.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "framework/OXF/OMTableReactive.h"
#include "machine/ADX/CommandCallbacks.h"
#include "parameters/PARI/CRwParamSet.h"
#include "parameters/PARI/IParamObserver.h"

namespace SYMI {
class ISubSystemMGR;
}

namespace ADX {

class CADXMsgBusClient;
class CCmdBase;
class CCommandProxy;
class CProxyCommand;

class CService : public OXF::OMTableReactive<CService>,
                 public IDataReceivedCB,
                 public IAdxDoneCallback,
                 public PARI::IParamObserver {
public:
    enum EState {
        kRoot,
        kConstructed,
        kRunning,
        kOnline,
        kAcceptCommand,
        kFetchCommand,
        kProcessCommand,
        kSendReply,
        kTimeOutError,
        kCreateNotificationCommand,
        kSendNotification,
        kCheckResponse,
        kResponseTimeout,
        kOffline,
        kInvalidCommand,
        kEarlyCommand,
        kCommandTimeout,
        kCommandExecutionError,
        kStateCount
    };
    static constexpr std::int32_t kCommandTimeoutMs = 10000;
    static constexpr std::int32_t kAcknowledgeTimeoutMs = 1000;
    static constexpr std::int32_t kOfflineMs = 2000;
    static constexpr std::int32_t kInitialRunMode = 4;

    // On the thread; registers with the bus client, opens protocol id 4 and enters Constructed.
    CService(CADXMsgBusClient& busClient, OXF::OMThread* thread);
    // Gives the port back and the running command up.
    ~CService() override;

    void start();
    void setManager(SYMI::ISubSystemMGR* manager) { m_manager = manager; }
    void setRunMode(std::int32_t runMode, std::int32_t subMode);
    // The manager's run mode and sub-mode, kept as the last known.
    std::int32_t getRunMode();
    std::int32_t getSubMode();
    bool isEbyRunningAllowed() const { return m_ebyRunningAllowed.load(); }

    // Notification producers, on any thread.
    void onEbyRunningAllowed(bool allowed);
    void queueMachineState(std::int32_t state);
    void paramChanged(const MMU::CRcPtr<PARI::CParameter>& parameter) override;
    void paramIncrement(const MMU::CRcPtr<PARI::CParameter>& parameter) override;

    void dataReceived() override;
    void linkLost() override;
    void commandDone(bool success, std::uint32_t sequence) override;

    // Whether the leaf state is the active one (for observers on other threads: a snapshot).
    bool isInState(EState leaf) const { return m_activeLeaf.load() == leaf; }
    CCommandProxy& getProxy() { return *m_proxy; }

    int rootTakeEvent() override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    // The next state, when the state being entered chooses among its completions.
    void completeTo(int target) { m_next = target; }
    template <int Target>
    bool nextIs() const
    {
        return m_next == Target;
    }
    void forgetNext() { m_next = -1; }
    template <int Leaf>
    void markLeaf()
    {
        m_activeLeaf = Leaf;
    }
    // The guards and actions of the rows.
    bool isCurrentDone() const;
    bool isCurrentSuccess() const;
    bool hasNotification() const { return m_currentNotification != nullptr; }
    bool isNotifiedPcGone() const;
    void dropReport();
    void traceDefaultToOnline();
    void traceDefaultToAcceptCommand();
    void traceNotAnswered();
    void keepWaitingRequests();
    void cancelStateTimeout();
    void cancelOfflineTimeout();
    // The entry actions.
    void enterConstructed();
    void enterRunning();
    void enterAcceptCommand();
    void enterFetchCommand();
    void enterProcessCommand();
    void enterSendReply();
    void enterTimeOutError();
    void enterCreateNotificationCommand();
    void enterSendNotification();
    void enterCheckResponse();
    void enterResponseTimeout();
    void enterOffline();
    void enterInvalidCommand();
    void enterEarlyCommand();
    void enterCommandTimeout();
    void enterCommandExecutionError();
    template <class Event, class... Args>
    void post(Args... args);
    void wake();
    void fetch(int failedTarget);
    void checkResponse();
    void takeNotification();
    void replyStatus(std::int32_t code, std::uint32_t link);
    void dropCommand();

    CADXMsgBusClient& m_busClient;
    SYMI::ISubSystemMGR* m_manager = nullptr;
    std::atomic<std::int32_t> m_runMode{kInitialRunMode};
    std::atomic<std::int32_t> m_subMode{0};
    std::atomic<bool> m_ebyRunningAllowed{false};

    std::mutex m_lock;
    std::deque<std::unique_ptr<CProxyCommand>> m_notificationQueue;
    PARI::CRwParamSet m_pendingParameters;
    std::atomic<bool> m_wakeupQueued{false};

    std::unique_ptr<CCommandProxy> m_proxy;
    CCmdBase* m_currentCommand = nullptr;
    std::unique_ptr<CProxyCommand> m_currentNotification;
    // The link of the PC that the current notification went to.
    std::uint32_t m_notificationLink = 0;
    std::uint32_t m_sequence = 0;
    OXF::IOxfTimeout* m_stateTimeout = nullptr;
    OXF::IOxfTimeout* m_offlineTimeout = nullptr;
    int m_next = -1;
    std::atomic<int> m_activeLeaf{kRoot};
    // The link of a request to be answered with the code, when the next state replies.
    std::int32_t m_pendingCode = 0;
    // Requests kept while offline: answered before the next notification goes out.
    std::int32_t m_keptRequests = 0;
    std::uint32_t m_pendingLink = 0;
    // The files on their way in and out, named when memory runs out.
    std::uint32_t m_storesHolder = 0;
    std::uint32_t m_loadsHolder = 0;
};

}  // namespace ADX

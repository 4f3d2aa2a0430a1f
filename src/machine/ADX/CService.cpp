/*
 * Runs the dialogue with the PC as a table-driven statechart: rows tie states to entry and exit
 * actions, and the entry actions do the work. Callbacks from the link, the commands and the
 * notification producers leave their data and post an event, so the dialogue advances when its own
 * thread takes that event. An entry action that chooses its successor writes m_next, which the
 * guards of the completion rows read afterwards. One request at a time is held in
 * m_currentCommand, and m_sequence ties a command's end to it. After construction the chart waits
 * in Constructed until start() is called.
 */
#include "machine/ADX/CService.h"

#include <algorithm>

#include "framework/OSSI/CMemoryHolders.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ADX/ADXEvents.h"
#include "machine/ADX/CADXOutputStreamCounter.h"
#include "machine/ADX/CADXMsgBusClient.h"
#include "machine/ADX/CCmdBase.h"
#include "machine/ADX/CCommandProxy.h"
#include "machine/ADX/MachineStateCommands.h"
#include "machine/ADX/Notifications.h"
#include "machine/ADX/TraceChannel.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace ADX {

namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

namespace {

// Lets the traces name a command that may be null without calling getName on it.
const char* nameOf(const CCmdBase* command)
{
    return command != nullptr ? command->getName() : "";
}

}  // namespace

// The statechart as its rows. The dialogue's own steps are completions: a state whose entry
// chooses among several names its choice (completeTo), and the rows' guards read it.
struct CService::CChart : OXF::OMChartOf<CService, CChart> {
    // Each row gives a state and its parent. The nesting decides which rows apply: states inside
    // Online also answer to Online's rows, while Offline and the four error states sit beside it
    // under Running and so are outside the EarlyCommand row.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kConstructed,               kRoot},
        {kRunning,                   kRoot},
        {kOnline,                    kRunning},
        {kAcceptCommand,             kOnline},
        {kFetchCommand,              kOnline},
        {kProcessCommand,            kOnline},
        {kSendReply,                 kOnline},
        {kTimeOutError,              kOnline},
        {kCreateNotificationCommand, kOnline},
        {kSendNotification,          kOnline},
        {kCheckResponse,             kOnline},
        {kResponseTimeout,           kOnline},
        {kOffline,                   kRunning},
        {kInvalidCommand,            kRunning},
        {kEarlyCommand,              kRunning},
        {kCommandTimeout,            kRunning},
        {kCommandExecutionError,     kRunning},
    };
    // markLeaf comes first in each leaf, so isInState already reports the new state while the rest
    // of its entry runs. States that choose a successor through m_next clear it with forgetNext on
    // exit; otherwise an old choice could satisfy a completion guard at the next entry. The states
    // that start a timer cancel it on exit, whichever row takes them out.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                     entry                                                                  exit
        {kConstructed,               {&S::markLeaf<kConstructed>, &S::enterConstructed},                     {}},
        {kRunning,                   &S::enterRunning,                                                       {}},
        {kAcceptCommand,             {&S::markLeaf<kAcceptCommand>, &S::enterAcceptCommand},                 &S::forgetNext},
        {kFetchCommand,              {&S::markLeaf<kFetchCommand>, &S::enterFetchCommand},                   &S::forgetNext},
        {kProcessCommand,            {&S::markLeaf<kProcessCommand>, &S::enterProcessCommand},               &S::cancelStateTimeout},
        {kSendReply,                 {&S::markLeaf<kSendReply>, &S::enterSendReply},                         {}},
        {kTimeOutError,              {&S::markLeaf<kTimeOutError>, &S::enterTimeOutError},                   {}},
        {kCreateNotificationCommand, {&S::markLeaf<kCreateNotificationCommand>, &S::enterCreateNotificationCommand}, {}},
        {kSendNotification,          {&S::markLeaf<kSendNotification>, &S::enterSendNotification},           {&S::cancelStateTimeout, &S::forgetNext}},
        {kCheckResponse,             {&S::markLeaf<kCheckResponse>, &S::enterCheckResponse},                 &S::forgetNext},
        {kResponseTimeout,           {&S::markLeaf<kResponseTimeout>, &S::enterResponseTimeout},             {}},
        {kOffline,                   {&S::markLeaf<kOffline>, &S::enterOffline},                             &S::cancelOfflineTimeout},
        {kInvalidCommand,            {&S::markLeaf<kInvalidCommand>, &S::enterInvalidCommand},               {}},
        {kEarlyCommand,              {&S::markLeaf<kEarlyCommand>, &S::enterEarlyCommand},                   {}},
        {kCommandTimeout,            {&S::markLeaf<kCommandTimeout>, &S::enterCommandTimeout},               {}},
        {kCommandExecutionError,     {&S::markLeaf<kCommandExecutionError>, &S::enterCommandExecutionError}, {}},
    };
    static constexpr std::int16_t dataReceived = evADXDataReceived::eventId;
    static constexpr std::int16_t commandDone = evADXCommandDone::eventId;
    static constexpr std::int16_t completion = OXF::OMCompletion;
    // A state's own row goes before that of the state around it. A commandDone with success false
    // and the current sequence is refused by ProcessCommand's row and taken by Online's, which
    // leads to CommandExecutionError; one with an older sequence passes neither guard and changes
    // nothing. In the same way dataReceived is ordinary input in AcceptCommand and
    // SendNotification, but an early command elsewhere in Online. For CreateNotificationCommand
    // the guarded completion must stay ahead of the unguarded one.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                    trigger                          guard                                 actions                         target
        {kConstructed,               evADXStart::eventId,             {},                                   {},                             kRunning},
        // Where no request is read, a reported one waits for the next arming.
        {{kConstructed, kOffline},   dataReceived,                    {},                                   &S::dropReport,                 OXF::OMStay},
        {kRunning,                   OXF::OMDefault,                  {},                                   &S::traceDefaultToOnline,       kOnline},
        {kOnline,                    OXF::OMDefault,                  {},                                   &S::traceDefaultToAcceptCommand, kAcceptCommand},
        {kOnline,                    commandDone,                     &S::isCurrentDone,                    {},                             kCommandExecutionError},
        {kOnline,                    dataReceived,                    {},                                   {},                             kEarlyCommand},
        {kAcceptCommand,             dataReceived,                    {},                                   {},                             kFetchCommand},
        {kAcceptCommand,             evADXCommandReceived::eventId,   {},                                   {},                             kCreateNotificationCommand},
        {kAcceptCommand,             completion,                      &S::nextIs<kCreateNotificationCommand>, {},                           kCreateNotificationCommand},
        {kFetchCommand,              completion,                      &S::nextIs<kProcessCommand>,          {},                             kProcessCommand},
        {kFetchCommand,              completion,                      &S::nextIs<kInvalidCommand>,          {},                             kInvalidCommand},
        {kFetchCommand,              completion,                      &S::nextIs<kOnline>,                  {},                             kOnline},
        {kProcessCommand,            commandDone,                     &S::isCurrentSuccess,                 {},                             kSendReply},
        {kProcessCommand,            &S::m_stateTimeout,              {},                                   {},                             kTimeOutError},
        {kSendReply,                 completion,                      {},                                   {},                             kOnline},
        {kTimeOutError,              completion,                      {},                                   {},                             kCommandTimeout},
        {kCreateNotificationCommand, completion,                      &S::hasNotification,                  {},                             kSendNotification},
        {kCreateNotificationCommand, completion,                      {},                                   {},                             kOnline},
        {kSendNotification,          dataReceived,                    {},                                   {},                             kCheckResponse},
        {kSendNotification,          &S::m_stateTimeout,              {},                                   {},                             kResponseTimeout},
        // A PC that has gone answers nothing, and the next one is not asked for its answer.
        {kSendNotification,          evADXLinkLost::eventId,          &S::isNotifiedPcGone,                 &S::traceNotAnswered,           kOnline},
        {kSendNotification,          completion,                      &S::nextIs<kOnline>,                  {},                             kOnline},
        {kCheckResponse,             completion,                      &S::nextIs<kOffline>,                 {},                             kOffline},
        {kCheckResponse,             completion,                      &S::nextIs<kOnline>,                  {},                             kOnline},
        {kResponseTimeout,           completion,                      {},                                   {},                             kOffline},
        {kOffline,                   &S::m_offlineTimeout,            {},                                   &S::keepWaitingRequests,        kOnline},
        {{kInvalidCommand, kEarlyCommand, kCommandTimeout, kCommandExecutionError}, completion, {}, {}, kRunning},
    };
};

// The proxy is built before the chart starts, because the entry actions and dropReport use it.
// Starting the behavior only reaches Constructed; requests are read after evADXStart.
CService::CService(CADXMsgBusClient& busClient, OXF::OMThread* thread)
    : OMTableReactive(thread), m_busClient(busClient)
{
    m_proxy = std::make_unique<CCommandProxy>(*this, &busClient);
    busClient.setParamObserver(this);
    busClient.setService(this);
    makeChart(CChart::table());
    const bool started = startBehavior();
    QEL_ASSERT(started);
    // Both callbacks read static totals of CCmdBase and capture nothing of this object. The
    // returned ids are kept because the destructor needs them to remove the entries.
    m_storesHolder = OSSI::CMemoryHolders::add("files stored over the PC link", [] { return CCmdBase::getRequestBytesHeld(); });
    m_loadsHolder = OSSI::CMemoryHolders::add("files loaded over the PC link", [] { return CCmdBase::getReplyBytesHeld(); });
}

// Takes the object out of everything that could call it before its parts go: first the memory
// holders and the bus client's two pointers, then the proxy, then the timers, and the current
// command last.
CService::~CService()
{
    OSSI::CMemoryHolders::remove(m_storesHolder);
    OSSI::CMemoryHolders::remove(m_loadsHolder);
    m_busClient.setParamObserver(nullptr);
    m_busClient.setService(nullptr);
    // No callback of the link comes after this.
    m_proxy.reset();
    cancelTimeout(m_stateTimeout);
    cancelTimeout(m_offlineTimeout);
    dropCommand();
}

// --- outside the statechart --------------------------------------------------------------

template <class Event, class... Args>
void CService::post(Args... args)
{
    // When send refuses the event it still belongs to this method, which deletes it. The caller is
    // not told, so a refused event leaves nothing but the trace.
    auto* event = new Event(args...);
    if (send(event)) return;
    delete event;
    QEL_TRACE(ADX::traceChannel(), Level::Error, Category::Default, "event ", static_cast<std::int32_t>(Event::eventId),
              " not queued");
}

void CService::start()
{
    post<evADXStart>();
}

// Sets the last known modes. Once a manager is set, the getters overwrite these values with the
// manager's at each call.
void CService::setRunMode(std::int32_t runMode, std::int32_t subMode)
{
    m_runMode = runMode;
    m_subMode = subMode;
}

std::int32_t CService::getRunMode()
{
    if (m_manager != nullptr) m_runMode = static_cast<std::int32_t>(m_manager->getRunMode());
    return m_runMode;
}

std::int32_t CService::getSubMode()
{
    if (m_manager != nullptr) m_subMode = static_cast<std::int32_t>(m_manager->getSubMode());
    return m_subMode;
}

// Keeps at most one wake-up in the event queue: the exchange lets only the first producer post,
// and later ones rely on the event already waiting. If the post fails, the flag has to be cleared
// again, or no later producer would ever post one. Producers call this after storing their data
// and after releasing m_lock.
void CService::wake()
{
    if (m_wakeupQueued.exchange(true)) return;
    auto* event = new evADXCommandReceived;
    if (send(event)) return;
    delete event;
    m_wakeupQueued = false;
    QEL_TRACE(ADX::traceChannel(), Level::Error, Category::Default, "notification wake-up not queued");
}

// The notification carries the modes as last stored, without asking the manager; before anything
// has set them these are 4 and 0. The values are fixed when queued, so a later change of mode does
// not alter a notification that is still waiting.
void CService::onEbyRunningAllowed(bool allowed)
{
    m_ebyRunningAllowed = allowed;
    {
        std::lock_guard lock(m_lock);
        m_notificationQueue.push_back(std::make_unique<CMachineMode>(m_runMode.load(), m_subMode.load(), allowed, true));
    }
    wake();
}

void CService::queueMachineState(std::int32_t state)
{
    {
        std::lock_guard lock(m_lock);
        m_notificationQueue.push_back(std::make_unique<CMachineState>(state));
    }
    wake();
}

// Only gathers the parameter; the message is built later by takeNotification, so several changes
// before that share one notification.
void CService::paramChanged(const MMU::CRcPtr<PARI::CParameter>& parameter)
{
    if (parameter.isNull()) return;
    {
        std::lock_guard lock(m_lock);
        m_pendingParameters.add(parameter);
    }
    wake();
}

void CService::paramIncrement(const MMU::CRcPtr<PARI::CParameter>& parameter)
{
    if (parameter.isNull()) return;
    {
        std::lock_guard lock(m_lock);
        // An increment is applied only to a parameter already gathered under the same id; it never
        // adds an entry of its own.
        if (m_pendingParameters.contains(parameter->getId())) m_pendingParameters.applyTemp(parameter.get());
    }
    wake();
}

// This and the next two callbacks do nothing but post, so the chart handles the news on its own
// thread and not inside the caller's call.
void CService::dataReceived()
{
    post<evADXDataReceived>();
}

void CService::linkLost()
{
    post<evADXLinkLost>();
}

void CService::commandDone(bool success, std::uint32_t sequence)
{
    post<evADXCommandDone>(success, sequence);
}

// Clears the wake-up flag before the event is handled. A producer that adds something while the
// handling runs can then post a new wake-up; clearing it afterwards could swallow that one. A
// wake-up taken in a state without a row for it loses nothing, since enterAcceptCommand looks at
// the queues itself.
int CService::rootTakeEvent()
{
    if (getCurrentEvent()->isTypeOf(evADXCommandReceived::eventId)) m_wakeupQueued = false;
    return OMTableReactive::rootTakeEvent();
}

// Forgets a timer that the framework has destroyed, so that no later cancel works on a dangling
// pointer. Returns true only for one of the two timers held here.
bool CService::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout == m_stateTimeout) {
        m_stateTimeout = nullptr;
        return true;
    }
    if (timeout == m_offlineTimeout) {
        m_offlineTimeout = nullptr;
        return true;
    }
    return false;
}

// --- the steps ---------------------------------------------------------------------------

void CService::dropCommand()
{
    // Also reached with no command held, for example from the destructor before any request came.
    // The pointer is cleared so that the same command is not discarded twice.
    CCmdBase::discard(m_currentCommand);
    m_currentCommand = nullptr;
}

// The link is passed in rather than read from m_currentCommand, because an unreadable request
// leaves no command to ask.
void CService::replyStatus(std::int32_t code, std::uint32_t link)
{
    m_proxy->sendMessage(CCmdBase::statusReply(false, code), link);
}

// The next request becomes the current command; ProcessCommand follows, or failedTarget when
// it gave none (an unreadable request is answered there).
void CService::fetch(int failedTarget)
{
    dropCommand();
    std::uint32_t link = 0;
    const CCommandProxy::ERequest request = m_proxy->createCommand(m_currentCommand, link);
    // Cleared before the outcome is known, so a code is pending only when this very request was
    // unreadable. enterInvalidCommand relies on this to stay silent for a stray acknowledgement.
    m_pendingCode = 0;
    if (request == CCommandProxy::ERequest::Command) {
        completeTo(kProcessCommand);
        return;
    }
    if (request == CCommandProxy::ERequest::None) {
        // The report's message went with its link.
        completeTo(kOnline);
        return;
    }
    // The reply is left to the target state, so both the code and the link the request came on
    // must outlive this call. In FetchCommand the path is: Unreadable, m_next set to
    // InvalidCommand, and there replyStatus with these two values.
    m_pendingCode = ErrorCode::kUnreadable;
    m_pendingLink = link;
    completeTo(failedTarget);
}

// Reads what came after a notification as the PC's answer to it. The message takes the place of
// m_currentCommand, even when it is not an acknowledgement, and stays there until the next
// dropCommand.
void CService::checkResponse()
{
    dropCommand();
    std::uint32_t link = 0;
    const CCommandProxy::ERequest request = m_proxy->createCommand(m_currentCommand, link);
    if (m_currentCommand != nullptr) {
        QEL_TRACE(ADX::traceChannel(), Level::Info, Category::In, "CService::CheckResponsse: <", m_currentCommand->getName(), ">");
    }
    // The cast gives null both for no command and for a command of another kind, so the branch
    // below tells the two apart. A request that was None gets no reply, an unreadable one gets
    // kUnreadable and a readable one kNotAnAcknowledge; all three lead to Offline.
    auto* acknowledge = dynamic_cast<CCmdHostAcknowledge*>(m_currentCommand);
    if (acknowledge == nullptr) {
        if (m_currentCommand == nullptr) {
            QEL_TRACE(ADX::traceChannel(), Level::Error, Category::In, "Error receiving acknowledge.");
            if (request == CCommandProxy::ERequest::Unreadable) replyStatus(ErrorCode::kUnreadable, link);
        } else {
            QEL_TRACE(ADX::traceChannel(), Level::Error, Category::In, "Error receiving acknowledge: ", m_currentCommand->getName(),
                      " received instead of acknowledge.");
            replyStatus(ErrorCode::kNotAnAcknowledge, link);
        }
        completeTo(kOffline);
        return;
    }
    // A refusal ends the exchange just as an acceptance does: the result changes only the trace,
    // and the notification is not sent again.
    if (acknowledge->getResult()) {
        QEL_TRACE(ADX::traceChannel(), Level::Info, Category::In, "ACK received. Notification command succeeded.");
    } else {
        QEL_TRACE(ADX::traceChannel(), Level::Error, Category::In, "NAK received. Notification command failed.");
    }
    completeTo(kOnline);
}

// Picks one notification per call and leaves m_currentNotification null when there is none, which
// is what hasNotification tests. With two machine states queued and three parameters changed,
// three calls give the first state, the second state and then one CParameterData for all three
// parameters.
void CService::takeNotification()
{
    m_currentNotification.reset();
    std::lock_guard lock(m_lock);
    if (!m_notificationQueue.empty()) {
        m_currentNotification = std::move(m_notificationQueue.front());
        m_notificationQueue.pop_front();
    } else if (m_pendingParameters.size() > 0) {
        // Building the message and clearing the set happen under one lock, so a change from
        // another thread lands either in this message or in the next, and is not lost between
        // them.
        m_currentNotification = std::make_unique<CParameterData>(m_pendingParameters);
        m_pendingParameters.clear();
    }
}

// --- the statechart ----------------------------------------------------------------------

bool CService::isCurrentDone() const
{
    // Used only on rows triggered by commandDone, since takenEvent reads the current event as that
    // type. Commands are numbered in turn, so if command 7 was given up and 8 is running, an end
    // carrying 7 is refused here.
    return OXF::takenEvent<evADXCommandDone>(*this).sequence == m_sequence;
}

bool CService::isCurrentSuccess() const
{
    return isCurrentDone() && OXF::takenEvent<evADXCommandDone>(*this).success;
}

// Compares links instead of trusting the event alone, as evADXLinkLost may still be queued from an
// earlier connection. If the notification went to link 3 and the link is still 3, the wait goes
// on; if it is now 0 or 4, that PC is gone.
bool CService::isNotifiedPcGone() const
{
    return m_proxy->getInputStream().getLink() != m_notificationLink;
}

void CService::dropReport()
{
    m_proxy->getInputStream().reportDropped();
}

void CService::traceDefaultToOnline()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Default Transition to <Online>");
}

void CService::traceDefaultToAcceptCommand()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Default Transition to <AcceptCommand>");
}

void CService::traceNotAnswered()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::In, "PC gone: notification not answered.");
}

// Runs on the way out of Offline and notes how many requests piled up there, for
// enterAcceptCommand to put ahead of notifications.
void CService::keepWaitingRequests()
{
    m_keptRequests = m_proxy->getInputStream().waitingRequests();
}

// ProcessCommand and SendNotification share this timer, which works because they are never active
// together. It may also run with no timer set, as when SendNotification found no PC.
void CService::cancelStateTimeout()
{
    cancelTimeout(m_stateTimeout);
}

void CService::cancelOfflineTimeout()
{
    cancelTimeout(m_offlineTimeout);
}

void CService::enterConstructed()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Enter state <Constructed>");
}

void CService::enterRunning()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Enter state <Running>");
}

// Decides between reading a request and sending a notification. It checks the queues itself
// because the wake-up may have been taken in a state that ignores it.
void CService::enterAcceptCommand()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Enter state <AcceptCommand>");
    bool waiting = false;
    {
        std::lock_guard lock(m_lock);
        waiting = !m_notificationQueue.empty() || m_pendingParameters.size() > 0;
    }
    // What was asked while offline is answered first, in order.
    m_keptRequests = std::min(m_keptRequests, m_proxy->getInputStream().waitingRequests());
    // With two requests kept and a notification waiting, the first two entries arm the input and
    // lower the count from 2 to 1 to 0, and the third goes to the notification. When no
    // notification waits the count is not lowered here; the min above shrinks it as the requests
    // are read.
    if (waiting && m_keptRequests > 0) {
        --m_keptRequests;
        m_proxy->armReceive();
    } else if (waiting) {
        completeTo(kCreateNotificationCommand);
    } else {
        m_proxy->armReceive();
    }
}

void CService::enterFetchCommand()
{
    fetch(kInvalidCommand);
    // An acknowledgement is a readable message, so fetch has already chosen ProcessCommand. m_next
    // is overwritten before the completion rows read it, and as no code is pending, InvalidCommand
    // sends no reply.
    if (dynamic_cast<CCmdHostAcknowledge*>(m_currentCommand) != nullptr) {
        QEL_TRACE(ADX::traceChannel(), Level::Warning, Category::In, "Unexpected ACK message received.");
        m_next = kInvalidCommand;
    }
}

// Needs a command in m_currentCommand, which holds because FetchCommand comes here only when the
// proxy reported one. Number, callback and service are set before execute, since the command may
// end while execute is still running.
void CService::enterProcessCommand()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Enter state <ProcessCommand>: <", nameOf(m_currentCommand), ">");
    CCmdBase& command = *m_currentCommand;
    command.setSequence(++m_sequence);
    command.setDoneCallback(this);
    command.setService(this);
    const bool ok = command.execute();
    // A synchronous command, or one that failed to start, is completed here; an asynchronous one
    // that started reports its own end later. The end comes back through commandDone, which only
    // posts, so the chart moves on after this entry has finished. The timer below can therefore be
    // set in every case, and the exit action cancels it.
    if (!command.isAsynchronous() || !ok) command.complete(ok);
    m_stateTimeout = scheduleTimeout(kCommandTimeoutMs, nullptr);
}

void CService::enterSendReply()
{
    CCmdBase& command = *m_currentCommand;
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Enter state <SendReply> ", command.getName());
    // The request goes before its reply: a tool that reads the memory after the reply finds it
    // given back.
    command.releaseRequest();
    // A reply goes out in one of three forms: a ready frame handed over whole, a stream, or a
    // plain message.
    if (command.hasFramedReply()) {
        m_proxy->sendFrame(command.takeFramedReply(), command.getLink());
    } else if (command.hasStreamedReply()) {
        const std::string header = command.getReplyHeader();
        // The total size must be known before a streamed reply is sent, so the body is first
        // written into a counter. A header of 120 bytes and a counted body of 5000 give 5120. The
        // body must come out at the same length when it is really sent. The plain pointer is kept
        // beside the writer pointer to reach getCount, and the flush comes before the count is
        // read.
        CADXOutputStreamCounter* counter = new CADXOutputStreamCounter;
        const SPDI::CWriterPtr counting(counter);
        command.writeResponseStream(counting);
        counting->flush();
        m_proxy->sendStreamed(header.size() + static_cast<std::size_t>(counter->getCount()), header, command);
    } else {
        m_proxy->sendMessage(command.getReply(), command.getLink());
    }
}

void CService::enterTimeOutError()
{
    QEL_TRACE(ADX::traceChannel(), Level::Error, Category::Default, "Command execution time-out: <", nameOf(m_currentCommand), ">");
    // The command is given up and its request answered; a late end of it reaches nobody.
    replyStatus(ErrorCode::kTimedOut, m_currentCommand->getLink());
    dropCommand();
}

void CService::enterCreateNotificationCommand()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Enter state <CreateNotificationCommand>");
    takeNotification();
}

void CService::enterSendNotification()
{
    // A notification is for the PC connected now: with none, nobody sees it or answers it,
    // and a PC that connects later is not asked about it.
    const std::uint32_t link = m_proxy->getInputStream().getLink();
    if (link == 0) {
        QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Out, "No PC connected: notification not sent.");
        completeTo(kOnline);
        return;
    }
    // The acknowledgement is awaited from before the notification goes out.
    m_notificationLink = link;
    m_proxy->armReceive();
    m_proxy->sendNotification(*m_currentNotification, link);
    m_stateTimeout = scheduleTimeout(kAcknowledgeTimeoutMs, nullptr);
}

void CService::enterCheckResponse()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "Enter state <CheckResponse>");
    checkResponse();
}

void CService::enterResponseTimeout()
{
    QEL_TRACE(ADX::traceChannel(), Level::Warning, Category::Default, "Timeout receiving ACK.");
}

// Only the timer leads out of here. Reported requests are put back by dropReport, and
// notifications stay in their queues, so both are still there when Online is entered again.
void CService::enterOffline()
{
    QEL_TRACE(ADX::traceChannel(), Level::Info, Category::Default, "PC connection went offline. Retry in 2 seconds.");
    m_offlineTimeout = scheduleTimeout(kOfflineMs, nullptr);
}

void CService::enterInvalidCommand()
{
    QEL_TRACE(ADX::traceChannel(), Level::Warning, Category::Default, "Invalid command received and ignored.");
    // A zero code means the message was a stray acknowledgement, which gets no answer. The code is
    // cleared afterwards so that it is sent once.
    if (m_pendingCode != 0) replyStatus(m_pendingCode, m_pendingLink);
    m_pendingCode = 0;
}

void CService::enterEarlyCommand()
{
    QEL_TRACE(ADX::traceChannel(), Level::Warning, Category::Default, "Command received while processing. Command is ignored.");
    // Read into a local pointer, so m_currentCommand is left alone; the local one is discarded at
    // the end on every path.
    CCmdBase* early = nullptr;
    std::uint32_t link = 0;
    const CCommandProxy::ERequest request = m_proxy->createCommand(early, link);
    // No reply goes out for None or for an acknowledgement. A readable request is refused with
    // kNotAnAcknowledge, and an unreadable one, where the pointer is null, with kUnreadable.
    if (request != CCommandProxy::ERequest::None && dynamic_cast<CCmdHostAcknowledge*>(early) == nullptr) {
        replyStatus(early != nullptr ? ErrorCode::kNotAnAcknowledge : ErrorCode::kUnreadable, link);
    }
    CCmdBase::discard(early);
}

void CService::enterCommandTimeout()
{
    QEL_TRACE(ADX::traceChannel(), Level::Warning, Category::Default, "Command time-out - recovering.");
}

void CService::enterCommandExecutionError()
{
    QEL_TRACE(ADX::traceChannel(), Level::Warning, Category::Default, "Error on command execution.");
    // There may be no command left: dropCommand does not change m_sequence, so an end with that
    // number still passes isCurrentDone. Otherwise the failed command words its own reply, and its
    // request is released first, as in enterSendReply.
    if (m_currentCommand != nullptr) {
        m_currentCommand->releaseRequest();
        m_proxy->sendMessage(m_currentCommand->getReply(), m_currentCommand->getLink());
    }
}

}  // namespace ADX

/*
 * Runs one script on a worker thread: a load fills the root composite, execute prepares, resets
 * and starts it with the executer as callback, and scriptEnded closes the run once and tells the
 * session's contexts and the client. Requests from other threads, to set a variable or to
 * terminate, travel as events and are carried out in rootTakeEvent on the executer's own thread.
 * Executers are also listed process-wide, so that those still alive on a thread can be deleted
 * together.
 */
#include "commands/CMDI/CCmdExecuter.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "commands/CMDI/CCmdComposite.h"
#include "commands/CMDI/CMDIEvents.h"
#include "commands/CMDI/CScriptPath.h"
#include "commands/CMDI/TraceChannel.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "messaging/MSGI/ThreadLookup.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "serialisation/SERI/IFileContainer.h"

namespace CMDI {

namespace {

// Every executer alive, so that the owner of scripts that never end can delete them.
struct CLiveExecuters {
    // Guards the list, since executers on different threads enter and leave it.
    std::mutex lock;
    std::vector<CCmdExecuter*> executers;
};

CLiveExecuters& liveExecuters()
{
    static CLiveExecuters live;
    return live;
}

// Null picks the worker thread of the caller. The main thread is refused, whether given or found.
OXF::OMThread* executerThread(OXF::OMThread* thread)
{
    if (thread == nullptr) thread = MSGI::findCallingWorkerThread();
    QEL_ASSERT(thread != nullptr);
    QEL_ASSERT(thread != OXF::getMainThread());
    return thread;
}

void traceError(const std::string& text)
{
    QEL_TRACE(CMDI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, text);
}

}  // namespace

CCmdExecuter::ICmdExecuterCB::~ICmdExecuterCB() = default;

// The session gets its thread from OMReactive::getThread, because this class's own getThread asks
// the session, which does not exist yet at that point.
CCmdExecuter::CCmdExecuter(OXF::OMThread* thread)
    : OMReactive(executerThread(thread)),
      m_root(std::make_unique<CCmdComposite>()),
      m_session(std::make_unique<CCmdSession>(OMReactive::getThread(), this))
{
    const bool started = startBehavior();
    QEL_ASSERT(started);
    TCSI::CObservablesAdmin::instance().addReactive(this);
    CLiveExecuters& live = liveExecuters();
    std::lock_guard guard(live.lock);
    live.executers.push_back(this);
}

CCmdExecuter::~CCmdExecuter()
{
    {
        // Leaves the list before anything is torn down, so deleteAllOnCallingThread cannot pick up
        // a half-destroyed executer. The inner block frees the lock before the commands are
        // deleted.
        CLiveExecuters& live = liveExecuters();
        std::lock_guard guard(live.lock);
        std::erase(live.executers, this);
    }
    TCSI::CObservablesAdmin::instance().removeReactive(this);
    // The commands go before the session they were prepared with, and the session before the trace
    // channel it was given.
    m_root.reset();
    m_session.reset();
    m_traceChannel.reset();
}

bool CCmdExecuter::loadScript(const std::string& path)
{
    m_scriptPath = path;
    CScriptPath parts;
    bool good = false;
    if (CScriptPath::split(path, parts)) {
        SERI::CTextFileInput in(parts.file, parts.device, SERI::kFormatByPath, 0);
        if (in.isOK()) in.streamComplexType(*m_root);
        good = in.getState() == SERI::IStreamer::kStateGood;
    }
    // The first script that loads well names the channel; later loads keep it. m_scriptPath, in
    // contrast, follows the latest call, even a failed one.
    if (good && m_traceChannel == nullptr) {
        m_traceChannelName = path;
        m_traceChannel = std::make_unique<TCSI::CTraceChannel>(m_traceChannelName.c_str(), TCSI::Level::Error);
        m_session->setTraceChannel(m_traceChannel.get());
    }
    if (!good) traceError("Failed to load: " + path);
    return good;
}

bool CCmdExecuter::loadScriptString(const std::string& text, const CLimits& limits)
{
    SERI::CXMLENVParser parser;
    // Each limit has to be set before the call that does the work: the element limit before parse,
    // the value limit before streamComplexType.
    parser.setElementLimit(limits.elements);
    SERI::CXMLENV2ObjStreamer streamer(parser.parse(text.data(), static_cast<std::int32_t>(text.size())));
    streamer.setValueLimit(limits.values);
    streamer.streamComplexType(*m_root);
    const bool good = streamer.getState() == SERI::IStreamer::kStateGood;
    if (!good) traceError("Failed to load in ScriptString");
    return good;
}

std::uint32_t CCmdExecuter::execute(ICmdExecuterCB* client, bool deleteWhenDone)
{
    // Client, delete flag and running flag are set before the start, as the end of the script
    // reads them; with m_scriptRunning still false, scriptEnded would ignore that end.
    m_client.store(client);
    m_deleteWhenDone = deleteWhenDone;
    m_scriptRunning.store(true);
    m_root->prepare(m_session.get());
    m_root->reset();
    m_root->start(this);
    return m_session->getSessionId();
}

void CCmdExecuter::setSessionVariable(const std::string& name, double value)
{
    sendOrFail(new evCMDISetSessionVariable(name, value));
}

void CCmdExecuter::endAsFailed()
{
    // Ends the script directly instead of through an event, hence the check for the executer's own
    // thread.
    QEL_ASSERT(isOnOwnThread());
    scriptEnded(false);
}

void CCmdExecuter::terminate()
{
    // The client is dropped even on a repeated call, so a script end that has not yet read it no
    // longer reports there. The exchange lets only the first call send the event.
    m_client.store(nullptr);
    if (m_terminating.exchange(true)) return;
    sendOrFail(new evCMDITerminate);
}

void CCmdExecuter::addCommand(ICmd* command)
{
    m_root->addCommand(command);
}

void CCmdExecuter::executeAllScripts(const std::string& containerName)
{
    MMU::CRcPtr<SERI::IFileContainer> container = SERI::IFileContainer::CFactory::getInstance().getContainer(containerName);
    if (container.isNull()) return;
    MMU::CRcPtr<FSAI::IFileEnumerator> entries = container->enumerateEntries("*.xml");
    if (entries.isNull()) return;
    while (entries->moveNext()) {
        const std::string name = entries->getEntry().getName();
        // Entries whose name starts with an underscore are left out, so "_part.xml" is not started
        // on its own.
        if (name.empty() || name[0] == '_') continue;
        auto* executer = new CCmdExecuter;
        if (executer->loadScript(containerName + "|" + name)) {
            // Nobody keeps the pointer: a started executer terminates itself when its script ends,
            // and one that failed to load is terminated at once below.
            executer->execute(nullptr, true);
        } else {
            executer->terminate();
        }
    }
}

void CCmdExecuter::deleteAllOnCallingThread()
{
    std::vector<CCmdExecuter*> here;
    {
        CLiveExecuters& live = liveExecuters();
        std::lock_guard guard(live.lock);
        // One that is already ending deletes itself once its termination event comes round.
        for (CCmdExecuter* executer : live.executers) {
            if (executer->isOnOwnThread() && !executer->isTerminating()) here.push_back(executer);
        }
    }
    // Deleted only after the lock is released: the destructor takes the same non-recursive mutex
    // and erases from the list walked above.
    for (CCmdExecuter* executer : here) delete executer;
}

OXF::OMThread* CCmdExecuter::getThread()
{
    return m_session->getThread();
}

void CCmdExecuter::onCmdFailed()
{
    scriptEnded(false);
}

void CCmdExecuter::onCmdSuccessful()
{
    scriptEnded(true);
}

void CCmdExecuter::onAbortSession()
{
    scriptEnded(false);
}

// Once per run: a late end, or an abort after the end, changes nothing.
void CCmdExecuter::scriptEnded(bool successful)
{
    // The exchange lets one caller through. If an abort comes first, the success reported
    // afterwards finds false and returns.
    if (!m_scriptRunning.exchange(false)) return;
    // Stops nested commands that are still running, as after an abort, before the outcome is
    // announced.
    m_root->terminate();
    if (successful) {
        m_session->notifyContextsSuccessful();
    } else {
        m_session->notifyContextsFailed();
    }
    // Read once into a local, since terminate may set the member to null from another thread
    // between the test and the call.
    if (ICmdExecuterCB* client = m_client.load()) {
        if (successful) {
            client->onExecuterSuccessful();
        } else {
            client->onExecuterFailed();
        }
    }
    // Only queues an event, so the executer outlives the callbacks that are still returning
    // through it.
    if (m_deleteWhenDone) terminate();
}

int CCmdExecuter::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evCMDISetSessionVariable::eventId)) {
        const auto* request = static_cast<const evCMDISetSessionVariable*>(event);
        CCmdSession::CVariableContext* variables = m_session->getVariableContext(false);
        double current = 0.0;
        // Only a variable that already exists is changed; the false above asks for the variables
        // without creating them. An unknown name is dropped, except abortVariable, which ends the
        // script as failed. A script that has a variable of that name gets it set instead and runs
        // on.
        if (variables != nullptr && variables->getVariable(request->name, current)) {
            variables->setVariable(request->name, request->value);
        } else if (request->name == abortVariable) {
            scriptEnded(false);
        }
        return eventConsumed;
    }
    if (event->isTypeOf(evCMDITerminate::eventId)) {
        OMReactive::terminate();
        return eventConsumed;
    }
    return eventNotConsumed;
}

void CCmdExecuter::write(BTI::ITypedWriter& writer)
{
    writer.writeULong(getThread()->getOSThreadId());
    // Stays empty for an executer that was only loaded from a string.
    writer.writeString(m_scriptPath);
    writer.writeString(m_session->getStatusText());
}

}  // namespace CMDI

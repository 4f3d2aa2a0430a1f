/*
 * Carries a command through its life: prepare ties it to a session and makes its runner, start
 * queues an execute event, and the run ends through notifySuccessful, notifyFailed or terminate.
 * The callback, the run number and the depth flag hold the state of a run. Each start and each
 * terminate advances the run number, which travels with the execute event so that an outdated
 * event can be told apart. prepare must come before start, and readFrom before bindVariables,
 * since it collects the bindings.
 */
#include "commands/CMDI/ICmd.h"

#include <algorithm>

#include "commands/CMDI/CAsyncRunner.h"
#include "commands/CMDI/CAttributeToVariableStreamer.h"
#include "commands/CMDI/CMDIEvents.h"
#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CCmdTracer.h"
#include "commands/CMDI/CVariableToAttributeStreamer.h"
#include "commands/CMDI/ICmdCB.h"
#include "commands/CMDI/TraceChannel.h"
#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace CMDI {

namespace {

// The channel of a command's trace lines: its session's, else "CMDI".
TCSI::CTraceChannel& channelOf(const CCmdSession* session)
{
    if (TCSI::CTraceChannel* own = session != nullptr ? session->getTraceChannel() : nullptr) return *own;
    static TCSI::CTraceChannel& cmdi = CMDI::traceChannel();
    return cmdi;
}

}  // namespace

ICmd::ICmd() = default;

ICmd::~ICmd()
{
    delete m_runner;
}

SERI::IInputStreamer& ICmd::readFrom(SERI::IInputStreamer& streamer)
{
    m_bindings.clear();
    SERI::IStreamer::CAliasedAttributes& made = streamer.getAliasedAttributes();
    // The streamer's list may already hold attributes from an enclosing read, so only those added
    // by this command are taken. With 2 entries before and 5 after, the last 3 go to m_bindings
    // and the list shrinks back to 2. A nested command takes its own out in the same way.
    const std::size_t before = made.size();
    SERI::IComplexType::readFrom(streamer);
    if (made.size() > before) {
        const auto first = made.begin() + static_cast<std::ptrdiff_t>(before);
        m_bindings.assign(first, made.end());
        made.erase(first, made.end());
    }
    return streamer;
}

bool ICmd::bindVariables()
{
    if (m_bindings.empty()) return true;
    // Creates no variable store for the binding: without one, the first binding fails.
    CVariableToAttributeStreamer streamer(m_session != nullptr ? m_session->getVariableContext(false) : nullptr);
    for (CBinding& binding : m_bindings) {
        // Stops at the first failure; attributes bound before it keep their new values.
        if (!streamer.bind(*binding.get())) {
            trace(streamer.getError(), TCSI::Level::Error);
            return false;
        }
    }
    return true;
}

void ICmd::failWith(const std::string& text)
{
    trace(text, TCSI::Level::Error);
    notifyFailed();
}

void ICmd::writeBindingsToVariables()
{
    CAttributeToVariableStreamer streamer(*this);
    for (CBinding& binding : m_bindings) {
        // Unlike in bindVariables, a binding that fails is traced and the others are still
        // written.
        if (!streamer.write(*binding.get())) trace(streamer.getError(), TCSI::Level::Error);
    }
}

ICmd* ICmd::getParent() const
{
    // Null when the callback is not a command, and also after the run, since takeCallback has
    // cleared it by then.
    return dynamic_cast<ICmd*>(m_callback.load(std::memory_order_acquire));
}

void ICmd::prepare(CCmdSession* session)
{
    QEL_ASSERT(session != nullptr);
    m_session = session;
    if (m_runner == nullptr) m_runner = new CAsyncRunner(*this, session->getThread());
    // Comes last because the hooks may use the session, as CCmdFunctionDefine::doPrepare does for
    // its id.
    doPrepare();
}

void ICmd::reset()
{
    doReset();
}

void ICmd::start(ICmdCB* callback)
{
    QEL_ASSERT(m_runner != nullptr);
    // Stored before the execute event is queued, because the run may end as soon as that event is
    // handled.
    m_callback.store(callback, std::memory_order_release);
    m_session->setRunningCommand(this);
    // The tracer looks again; asked here first, a line that is not written costs no call.
    if (channelOf(m_session).isEnabled(CTracer::executingLevel)) CTracer(*this).traceExecuting();
    // A start again before the run ended keeps the depth its first start raised.
    if (!m_depthRaised.load(std::memory_order_relaxed)) {
        m_depthRaised.store(true, std::memory_order_relaxed);
        m_session->changeDepth(+1);
    }
    const std::uint32_t run = nextRun();
    m_runner->sendExecute(run);
}

void ICmd::terminate()
{
    // A callback still in place marks a run in progress. Taking it here means the terminated run
    // reports no outcome.
    const bool wasRunning = takeCallback() != nullptr;
    if (m_session != nullptr) m_session->clearRunningCommand(this);
    // The run is over: its start raised the depth.
    if (wasRunning) lowerDepth();
    // A run whose execute event still waits in the queue is not executed.
    nextRun();
    cancelTimeout();
    doTerminate();
}

std::uint32_t ICmd::nextRun()
{
    const std::uint32_t run = m_run.load(std::memory_order_relaxed) + 1;
    m_run.store(run, std::memory_order_release);
    return run;
}

ICmdCB* ICmd::takeCallback()
{
    // Clearing it on taking lets a run report once: a second end finds null and posts nothing.
    ICmdCB* callback = m_callback.load(std::memory_order_acquire);
    if (callback != nullptr) m_callback.store(nullptr, std::memory_order_release);
    return callback;
}

void ICmd::notifySuccessful()
{
    end(true);
}

void ICmd::notifyFailed()
{
    end(false);
}

void ICmd::end(bool successful)
{
    QEL_ASSERT(m_runner != nullptr);
    if (m_session != nullptr) m_session->clearRunningCommand(this);
    lowerDepth();
    cancelTimeout();
    if (channelOf(m_session).isEnabled(successful ? CTracer::successfulLevel : CTracer::failedLevel)) {
        if (successful) {
            CTracer(*this).traceSuccessful();
        } else {
            CTracer(*this).traceFailed();
        }
    }
    // The callback hears of the end last, when depth, time-out and trace are settled, because its
    // reaction may start this command again.
    if (ICmdCB* callback = takeCallback()) {
        if (successful) {
            callback->postSuccessful();
        } else {
            callback->postFailed();
        }
    }
}

// Once per start: by the run's end or by its terminate, whichever comes first.
void ICmd::lowerDepth()
{
    if (m_session == nullptr || !m_depthRaised.load(std::memory_order_relaxed)) return;
    m_depthRaised.store(false, std::memory_order_relaxed);
    m_session->changeDepth(-1);
}

void ICmd::startTimeout(std::int32_t milliseconds)
{
    QEL_ASSERT(m_runner != nullptr);
    // Callers sort out limits of 0 and below first, as CWaitingCmd::execute does.
    QEL_ASSERT(milliseconds > 0);
    m_runner->sendOrFail(new evCMDIWaitForTimeout(milliseconds));
}

void ICmd::cancelTimeout()
{
    // terminate may reach a command that was never prepared and so has no runner.
    if (m_runner != nullptr) m_runner->cancel();
}

void ICmd::trace(const std::string& text, std::int32_t level) const
{
    QEL_TRACE(channelOf(m_session), level, TCSI::Category::Default, getClassName(), ": ", text);
}

}  // namespace CMDI

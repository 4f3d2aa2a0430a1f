/*
 * Carries exceptions from the manager's thread to the handler's own: notifyException passes each
 * one to the automaton, which calls the target. Until startBehavior succeeds they wait in m_held,
 * and m_startLock keeps start and deliveries in order. endHandling cuts off the manager first,
 * then the automaton, then gives back what is still held.
 */
#include "system/EXMI/CExceptionHandler.h"

#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "system/EXMI/CHandlerAutomaton.h"
#include "system/EXMI/IException.h"
#include "system/EXMI/IExmMGR.h"
#include "system/EXMI/TraceChannel.h"

namespace EXMI {

namespace {

CHandlerAutomaton* newAutomaton(IExceptionHandler* target, OXF::OMThread* thread)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    return new CHandlerAutomaton(target, thread);
}

}  // namespace

CExceptionHandler::CExceptionHandler(OXF::OMThread* thread) : m_automaton(newAutomaton(this, thread)) {}

CExceptionHandler::CExceptionHandler(IExceptionHandler* target, OXF::OMThread* thread)
    : m_automaton(newAutomaton(target, thread))
{
}

CExceptionHandler::~CExceptionHandler()
{
    endHandling();
}

void CExceptionHandler::endHandling()
{
    // Null means an earlier call has done the work, so a derived destructor and this class's own
    // may both call this.
    if (m_automaton == nullptr) return;
    if (IExmMGR* exm = IExmMGR::getInstance()) {
        if (m_registered) {
            m_registered = false;
            exm->unregisterHandler(this);
            QEL_TRACE(EXMI::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                      "EXMI::CExceptionHandler deleted while still registered - handler will be unregistered!");
        }
        // Tests m_everRegistered, not m_registered: a handler already unregistered through
        // setRegistered(false) must still wait until the manager has let go of it.
        if (m_everRegistered) exm->releaseHandler(this);
    }
    // Detached before the stop, because exceptions queued ahead of the terminate event are still
    // taken; without a target they are dropped.
    m_automaton->detach();
    // Only a started automaton can take its end.
    if (!m_started) m_automaton->startBehavior();
    m_automaton->stop();
    // Forgotten, not deleted: the automaton deletes itself on its own thread.
    m_automaton = nullptr;
    OSSI::CMutexGuard guard(m_startLock);
    for (IException* exception : m_held) exception->release();
    m_held.clear();
}

void CExceptionHandler::setRegistered(bool registered)
{
    IExmMGR* exm = IExmMGR::getInstance();
    if (exm == nullptr) return;
    m_registered = registered;
    if (registered) {
        m_everRegistered = true;
        exm->registerHandler(this);
    } else {
        exm->unregisterHandler(this);
    }
}

bool CExceptionHandler::startBehavior()
{
    if (m_automaton == nullptr) return false;
    OSSI::CMutexGuard guard(m_startLock);
    m_started = m_automaton->startBehavior();
    if (m_started) {
        // Handed on under the lock, so an exception arriving meanwhile queues behind the held
        // ones. The queued event takes its own count, which lets the held one go.
        for (IException* exception : m_held) {
            m_automaton->deliver(*exception);
            exception->release();
        }
        m_held.clear();
    }
    return m_started;
}

void CExceptionHandler::notifyException(IException& exception)
{
    if (m_automaton == nullptr) return;
    OSSI::CMutexGuard guard(m_startLock);
    if (m_started) {
        m_automaton->deliver(exception);
    } else {
        // This count keeps the exception alive after the caller returns; startBehavior or
        // endHandling gives it back.
        exception.addRef();
        m_held.push_back(&exception);
    }
}

}  // namespace EXMI

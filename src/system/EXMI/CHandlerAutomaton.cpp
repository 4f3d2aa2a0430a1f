/*
 * Moves an exception to the handler's thread inside a pooled event and there lets it call the
 * matching operation of the target. The event owns one count of the exception from construction to
 * destruction, whether it is handled, dropped or refused. m_targetLock settles the race between a
 * running call and detach.
 */
#include "system/EXMI/CHandlerAutomaton.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "system/EXMI/EXMIEvents.h"
#include "system/EXMI/IException.h"

namespace EXMI {

QEL_DEFINE_POOL(evEXMIException, 32);
QEL_DEFINE_POOL(evEXMITerminate, 8);

evEXMIException::evEXMIException(IException* exception) : exception(exception)
{
    // The sender may give up its own count as soon as the event exists; the destructor balances
    // this one.
    exception->addRef();
}

evEXMIException::~evEXMIException()
{
    exception->release();
}

// The statechart as its rows: the terminate event leaves catching and ends the automaton.
struct CHandlerAutomaton::CChart : OXF::OMChartOf<CHandlerAutomaton, CChart> {
    static constexpr OXF::OMStateNode states[] = {{ROOT}, {catching, ROOT}};
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger                   guard  actions                  target
        {catching, evEXMIException::eventId, {},    &S::handleException,     OXF::OMStay},
        {catching, evEXMITerminate::eventId, {},    &S::setShouldTerminate,  OXF::OMNoTarget},
    };
};

CHandlerAutomaton::CHandlerAutomaton(IExceptionHandler* target, OXF::OMThread* thread)
    : OMTableReactive(thread), m_target(target)
{
    makeChart(CChart::table());
}

CHandlerAutomaton::~CHandlerAutomaton() = default;

void CHandlerAutomaton::deliver(IException& exception)
{
    auto* event = new evEXMIException(&exception);
    // A refused event still belongs to this method; deleting it also gives back the exception's
    // count.
    if (!send(event)) delete event;
}

void CHandlerAutomaton::stop()
{
    auto* event = new evEXMITerminate;
    if (!send(event)) {
        delete event;
        QEL_ASSERT(false);
    }
}

void CHandlerAutomaton::detach()
{
    // Since handleException holds the same lock during its call, getting it here means no call is
    // running on another thread, and later ones see m_detached.
    OSSI::CMutexGuard guard(m_targetLock);
    m_detached = true;
    m_target = nullptr;
}

// The event gives the exception's count back when it is deleted after this.
void CHandlerAutomaton::handleException()
{
    OSSI::CMutexGuard guard(m_targetLock);
    // Tested before the target check, because after detach a null target is expected and the event
    // is simply used up.
    if (m_detached) return;
    QEL_ASSERT(m_target != nullptr);
    OXF::takenEvent<evEXMIException>(*this).exception->accept(m_target);
}

}  // namespace EXMI

#include "system/EXMI/CHandlerAutomaton.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "system/EXMI/EXMIEvents.h"
#include "system/EXMI/IException.h"

namespace EXMI {

QEL_DEFINE_POOL(evEXMIException, 32);
QEL_DEFINE_POOL(evEXMITerminate, 8);

evEXMIException::evEXMIException(IException* exception) : exception(exception)
{
    exception->addRef();
}

evEXMIException::~evEXMIException()
{
    exception->release();
}

class CHandlerAutomaton_ROOT final : public OXF::OMComponentStateOf<CHandlerAutomaton> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CHandlerAutomaton_catching final : public OXF::OMLeafStateOf<CHandlerAutomaton> {
    using OMLeafStateOf::OMLeafStateOf;
};

CHandlerAutomaton::CHandlerAutomaton(IExceptionHandler* target, OXF::OMThread* thread)
    : OMReactive(thread), m_target(target)
{
    auto* root = new CHandlerAutomaton_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    m_states[catching] = new CHandlerAutomaton_catching(*this, catching, root, root);
    setRootState(root);
}

CHandlerAutomaton::~CHandlerAutomaton()
{
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

void CHandlerAutomaton::deliver(IException& exception)
{
    auto* event = new evEXMIException(&exception);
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
    OSSI::CMutexGuard guard(m_targetLock);
    m_detached = true;
    m_target = nullptr;
}

int CHandlerAutomaton::defaultTransition(int state)
{
    return state == ROOT ? m_states[catching]->enterDefault() : 0;
}

int CHandlerAutomaton::takeEventIn(int state)
{
    if (state != catching) return 0;
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evEXMIException::eventId)) {
        handleException(*static_cast<const evEXMIException*>(event)->exception);
        return OXF::IOxfReactive::eventConsumed;
    }
    if (event->isTypeOf(evEXMITerminate::eventId)) {
        m_states[catching]->exitState();
        setShouldTerminate();
        return OXF::IOxfReactive::eventConsumed;
    }
    return 0;
}

// The event gives the exception's count back when it is deleted after this.
void CHandlerAutomaton::handleException(IException& exception)
{
    OSSI::CMutexGuard guard(m_targetLock);
    if (m_detached) return;
    QEL_ASSERT(m_target != nullptr);
    exception.accept(m_target);
}

}  // namespace EXMI

/*
 * Passes the lifecycle steps on to one observer object, which exists from the create step to the
 * terminate step. The initialise, start and prepare-terminate steps use it without a null check,
 * so they depend on that order.
 */
#include "system/PDOKZ2/CPowerDownObserverMGR.h"

#include "system/PDOKZ2/CPowerDownObserver.h"

namespace PDOKZ2 {

CPowerDownObserverMGR::CPowerDownObserverMGR()
{
    setSubSystemInfo("PDOKZ2", 12, 34, 56);
}

CPowerDownObserverMGR::~CPowerDownObserverMGR() = default;

void CPowerDownObserverMGR::doCreateSubSystem()
{
    m_observer = new CPowerDownObserver(getThread());
}

bool CPowerDownObserverMGR::doResolveRelations()
{
    return true;
}

bool CPowerDownObserverMGR::doReadConfiguration()
{
    return true;
}

void CPowerDownObserverMGR::doInitialize(TokenPtr token)
{
    m_observer->initialize(token);
}

void CPowerDownObserverMGR::doStart()
{
    m_observer->start();
}

void CPowerDownObserverMGR::doPrepareTerminate(TokenPtr token)
{
    m_observer->deinitialize(token);
}

void CPowerDownObserverMGR::doTerminate()
{
    delete m_observer;
    // From here on getPowerDownObserver returns null instead of a pointer to the deleted observer.
    m_observer = nullptr;
}

void CPowerDownObserverMGR::onRunModeEntered(SYMI::ERunModes, SYMI::ESYMISubModes, TokenPtr) {}

PDOI::IPowerDownObserver* CPowerDownObserverMGR::getPowerDownObserver()
{
    return m_observer;
}

}  // namespace PDOKZ2

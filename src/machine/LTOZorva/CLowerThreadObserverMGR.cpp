/*
 * Builds the observer and its parameter set in doCreateSubSystem, which must come before the
 * configuration and initialise steps because those use both pointers unchecked. The later run-mode
 * and prepare-terminate steps hand their token on to the observer, which holds the actual work.
 */
#include "machine/LTOZorva/CLowerThreadObserverMGR.h"

#include "machine/LTOZorva/CLowerThreadObserver.h"
#include "machine/LTOZorva/TraceChannel.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace LTOZorva {

CLowerThreadObserverMGR::CLowerThreadObserverMGR() = default;

// Runs the same teardown as the terminate step; after an earlier doTerminate both pointers are
// already null and nothing more happens.
CLowerThreadObserverMGR::~CLowerThreadObserverMGR()
{
    doTerminate();
}

void CLowerThreadObserverMGR::doCreateSubSystem()
{
    m_observer = std::make_unique<CLowerThreadObserver>(getThread());
    m_parameters = std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet);
}

bool CLowerThreadObserverMGR::doResolveRelations()
{
    return PLAI::IPersistenceMGR::getInstance() != nullptr;
}

bool CLowerThreadObserverMGR::doReadConfiguration()
{
    const bool loaded = m_parameters->load();
    if (!loaded) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The parameter set ", kParameterSet,
                  " could not be loaded");
    }
    return loaded;
}

void CLowerThreadObserverMGR::doInitialize(TokenPtr token)
{
    m_observer->initialize(token);
}

void CLowerThreadObserverMGR::onRunModeEntered(SYMI::ERunModes, SYMI::ESYMISubModes, TokenPtr token)
{
    // Without an observer, before creation or after doTerminate, the step passes and the token
    // goes no further.
    if (m_observer) m_observer->enterOperational(token);
}

void CLowerThreadObserverMGR::doPrepareTerminate(TokenPtr token)
{
    if (m_observer) m_observer->deInit(token);
}

void CLowerThreadObserverMGR::doTerminate()
{
    m_parameters.reset();
    m_observer.reset();
}

LTOI::ILowerThreadObserver* CLowerThreadObserverMGR::getLowerThreadObserver()
{
    return m_observer.get();
}

}  // namespace LTOZorva

/*
 * Hands the system's life-cycle steps to one owned security object. doCreateSubSystem has to run
 * first, because the steps for relations, configuration and initialisation use the object without
 * a null check. The prepare-terminate and fatal-error steps do check, so they also work before
 * creation and after doTerminate.
 */
#include "machine/USSKZ2/CUpperShaftSecurityMGR.h"

#include "machine/USSKZ2/CUpperShaftSecurity.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace USSKZ2 {

namespace {
constinit SYMI::CSubSystemInstance<CUpperShaftSecurityMGR> s_instance;
}

// Defined here because the header only forward-declares CUpperShaftSecurity, and the unique_ptr
// member needs the complete type to delete it.
CUpperShaftSecurityMGR::CUpperShaftSecurityMGR() = default;

CUpperShaftSecurityMGR::~CUpperShaftSecurityMGR()
{
    // Resetting an empty pointer does nothing, so this may follow an earlier terminate step.
    doTerminate();
    s_instance.clear(this);
}

void CUpperShaftSecurityMGR::setInstance(CUpperShaftSecurityMGR* manager)
{
    s_instance.set(manager);
}

CUpperShaftSecurityMGR* CUpperShaftSecurityMGR::getInstance()
{
    return s_instance.get();
}

void CUpperShaftSecurityMGR::doCreateSubSystem()
{
    m_security = std::make_unique<CUpperShaftSecurity>(getThread());
}

bool CUpperShaftSecurityMGR::doResolveRelations()
{
    m_security->createComponents();
    return true;
}

bool CUpperShaftSecurityMGR::doReadConfiguration()
{
    return m_security->readConfiguration();
}

void CUpperShaftSecurityMGR::doInitialize(TokenPtr token)
{
    m_security->initialize(token);
}

// The pollers and the trigger stop here, while the step's token can wait for them.
void CUpperShaftSecurityMGR::doPrepareTerminate(TokenPtr token)
{
    if (m_security) m_security->deInit(token);
}

void CUpperShaftSecurityMGR::doTerminate()
{
    m_security.reset();
}

void CUpperShaftSecurityMGR::onFatalError()
{
    if (m_security) m_security->onFatalError();
}

}  // namespace USSKZ2

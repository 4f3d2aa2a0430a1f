/*
 * Ties the listener's manager into the system manager's steps. One holder keeps the instance that
 * getInstance hands out, and the activator made in the create step is the one that the
 * configuration step uses, so doCreateSubSystem has to run before doReadConfiguration.
 */
#include "emulator/PFE/CListenerMGR.h"

#include "emulator/PFE/CPlatformEmulatorMGR.h"
#include "emulator/PFE/CScriptActivator.h"

#include "framework/TCSI/Assertion.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace PFE {

namespace {
constinit SYMI::CSubSystemInstance<CListenerMGR> s_listenerMGR;
}

CListenerMGR::CListenerMGR()
{
    setSubSystemInfo("ABCT", 1, 2, 3);
}

CListenerMGR::~CListenerMGR()
{
    s_listenerMGR.clear(this);
}

void CListenerMGR::setThreadOwner(CListenerMGR* manager)
{
    s_listenerMGR.set(manager);
}

CListenerMGR* CListenerMGR::getInstance()
{
    return s_listenerMGR.get();
}

void CListenerMGR::doCreateSubSystem()
{
    QEL_ASSERT(!m_activator);
    m_activator = std::make_unique<CScriptActivator>();
}

bool CListenerMGR::doResolveRelations()
{
    return true;
}

bool CListenerMGR::doReadConfiguration()
{
    QEL_ASSERT(m_activator != nullptr);
    return m_activator->readConfiguration();
}

// The operating items hold copies of the token while they announce themselves.
void CListenerMGR::doInitialize(TokenPtr token)
{
    // Without an emulator manager nothing is handed the token, so nothing here holds the step
    // back.
    if (CPlatformEmulatorMGR* emulator = CPlatformEmulatorMGR::getInstance()) emulator->initializeItems(token);
}

void CListenerMGR::doTerminate() {}

void CListenerMGR::onChangeRefused()
{
    QEL_ASSERT(false);
}

void CListenerMGR::onInitializationDone()
{
    // Passes itself as the callback, which is why onChangeRefused has to exist although it is a
    // failed check.
    SYM::CSystemMGR::instance().receiveEvChangeRunMode(SYMI::Sewing, SYMI::Default, this);
}

}  // namespace PFE

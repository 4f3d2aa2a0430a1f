#include "emulator/PFE/CListenerMGR.h"

#include "framework/TCSI/Assertion.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace PFE {

namespace {
constinit SYMI::CSubSystemInstance<CListenerMGR> s_instance;
}

CListenerMGR::CListenerMGR()
{
    setSubSystemInfo("ABCT", 1, 2, 3);
}

CListenerMGR::~CListenerMGR()
{
    s_instance.clear(this);
}

void CListenerMGR::setThreadOwner(CListenerMGR* manager)
{
    s_instance.set(manager);
}

CListenerMGR* CListenerMGR::getInstance()
{
    return s_instance.get();
}

void CListenerMGR::doCreateSubSystem() {}

bool CListenerMGR::doResolveRelations()
{
    return true;
}

bool CListenerMGR::doReadConfiguration()
{
    return true;
}

// The operating items would hold copies of the token until they have announced themselves.
void CListenerMGR::doInitialize(TokenPtr) {}

void CListenerMGR::doTerminate() {}

void CListenerMGR::onChangeRefused()
{
    QEL_ASSERT(false);
}

void CListenerMGR::onInitializationDone()
{
    SYM::CSystemMGR::instance().receiveEvChangeRunMode(SYMI::Sewing, SYMI::Default, this);
}

}  // namespace PFE

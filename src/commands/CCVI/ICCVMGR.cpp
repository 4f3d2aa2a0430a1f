/*
 * Keeps the single manager in a constant-initialised slot, usable before dynamic initialisation,
 * which the manager's own destructor clears.
 */
#include "commands/CCVI/ICCVMGR.h"

#include "system/SYMI/CSubSystemInstance.h"

namespace CCVI {

namespace {
constinit SYMI::CSubSystemInstance<ICCVMGR> s_instance;
}

ICCVMGR::~ICCVMGR()
{
    s_instance.clear(this);
}

void ICCVMGR::setInstance(ICCVMGR* manager)
{
    s_instance.set(manager);
}

ICCVMGR* ICCVMGR::getInstance()
{
    return s_instance.get();
}

}  // namespace CCVI

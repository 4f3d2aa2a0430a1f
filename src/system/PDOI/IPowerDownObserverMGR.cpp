/*
 * Keeps the installed power-down manager in one file-local holder, which setInstance fills,
 * getInstance reads and the destructor clears.
 */
#include "system/PDOI/IPowerDownObserverMGR.h"

#include "system/SYMI/CSubSystemInstance.h"

namespace PDOI {

namespace {
// Initialised at compile time, so it is ready before any dynamic initialisation runs.
constinit SYMI::CSubSystemInstance<IPowerDownObserverMGR> s_instance;
}

IPowerDownObserverMGR::~IPowerDownObserverMGR()
{
    s_instance.clear(this);
}

void IPowerDownObserverMGR::setInstance(IPowerDownObserverMGR* manager)
{
    s_instance.set(manager);
}

IPowerDownObserverMGR* IPowerDownObserverMGR::getInstance()
{
    return s_instance.get();
}

}  // namespace PDOI

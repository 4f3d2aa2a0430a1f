/*
 * Keeps the one persistence manager in s_instance, which registration sets, look-ups read and the
 * destructor clears.
 */
#include "persistence/PLAI/IPersistenceMGR.h"

#include "system/SYMI/CSubSystemInstance.h"

namespace PLAI {

namespace {
// Constant initialisation makes it usable from static constructors in other files.
constinit SYMI::CSubSystemInstance<IPersistenceMGR> s_instance;
}

IPersistenceMGR::~IPersistenceMGR()
{
    s_instance.clear(this);
}

IPersistenceMGR* IPersistenceMGR::getInstance()
{
    return s_instance.get();
}

void IPersistenceMGR::registerSubSystem(IPersistenceMGR* manager)
{
    s_instance.set(manager);
}

std::string IPersistenceMGR::getLoadedFrom(const SERI::IComplexType&)
{
    return {};
}

}  // namespace PLAI

/*
 * Forwards the slot template's two calls to CSystemMGR, so that the template's header need not
 * include it.
 */
#include "system/SYMI/CSubSystemInstance.h"

#include "system/SYM/CSystemMGR.h"

namespace SYMI {

void registerSubSystem(ISubSystemMGR* manager)
{
    SYM::CSystemMGR::instance().registerSubSystem(manager);
}

void reportRelation(ISubSystemMGR* manager)
{
    SYM::CSystemMGR::reportRelation(manager);
}

}  // namespace SYMI

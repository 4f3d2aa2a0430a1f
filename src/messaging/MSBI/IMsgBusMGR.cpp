/*
 * Keeps the installed bus manager in one constant-initialised static, so the slot is ready before
 * any dynamic initialiser runs.
 */
#include "messaging/MSBI/IMsgBusMGR.h"

#include "system/SYMI/CSubSystemInstance.h"

namespace MSBI {

namespace {
constinit SYMI::CSubSystemInstance<IMsgBusMGR> s_instance;
}

IMsgBusMGR::~IMsgBusMGR()
{
    s_instance.clear(this);
}

void IMsgBusMGR::setInstance(IMsgBusMGR* manager)
{
    s_instance.set(manager);
}

IMsgBusMGR* IMsgBusMGR::getInstance()
{
    return s_instance.get();
}

}  // namespace MSBI

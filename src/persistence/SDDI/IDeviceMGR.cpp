/*
 * Keeps the one installed device manager as a plain pointer in a process-wide slot; deleteInstance
 * deletes whatever take() hands back.
 */
#include "persistence/SDDI/IDeviceMGR.h"

#include "framework/UTIL/CInstanceSlot.h"

namespace SDDI {

namespace {

UTIL::CInstanceSlot<IDeviceMGR> installed;

}  // namespace

IDeviceMGR::~IDeviceMGR() = default;

IDeviceMGR* IDeviceMGR::getInstance()
{
    return installed.get();
}

void IDeviceMGR::setInstance(IDeviceMGR* manager)
{
    installed.set(manager);
}

void IDeviceMGR::deleteInstance()
{
    delete installed.take();
}

}  // namespace SDDI

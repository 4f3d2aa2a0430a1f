/*
 * Keeps the installed exception manager in one file-local holder, which the static functions set,
 * read and clear and which the destructor clears as well.
 */
#include "system/EXMI/IExmMGR.h"

#include "system/SYMI/CSubSystemInstance.h"

namespace EXMI {

namespace {
// Initialised at compile time, so a lookup made while other static objects are being constructed
// finds the holder ready.
constinit SYMI::CSubSystemInstance<IExmMGR> s_instance;
}

IExmMGR::~IExmMGR()
{
    s_instance.clear(this);
}

void IExmMGR::setInstance(IExmMGR* manager)
{
    s_instance.set(manager);
}

IExmMGR* IExmMGR::getInstance()
{
    return s_instance.get();
}

IExmMGR* IExmMGR::findInstance()
{
    return s_instance.find();
}

void IExmMGR::clearInstance(IExmMGR* manager)
{
    s_instance.clear(manager);
}

}  // namespace EXMI

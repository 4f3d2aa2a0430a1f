/*
 * Registers three message classes; CMsgPFEItemInitialized is not among them, as it is not
 * creatable by name.
 */
#include "emulator/PFEI/Registrations.h"

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"

namespace PFEI {

void registerPFEIClasses()
{
    CMsgPFESaveItemValues::registerClass();
    CMsgPFEChangeItemValue::registerClass();
    CMsgPFEItemValueChanged::registerClass();
}

}  // namespace PFEI

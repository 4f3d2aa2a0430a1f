#include "machine/PDU/Registrations.h"

#include <mutex>

#include "machine/PDU/CAdjustmentTable.h"
#include "machine/PDU/CStepTable.h"
#include "serialisation/SERI/CGlobalFactory.h"

namespace PDU {

namespace {

template <class... Classes>
void registerAll()
{
    SERI::CGlobalFactory& factory = SERI::CGlobalFactory::getInstance();
    (factory.registerCreator(Classes::kClassName, &SERI::createComplexType<Classes>), ...);
}

}  // namespace

void registerPDUClasses()
{
    static std::once_flag once;
    std::call_once(once, registerAll<CStepTable, CStepTableRow, CAdjustmentTable, CAdjustmentTableEntry>);
}

}  // namespace PDU

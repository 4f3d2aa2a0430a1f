/*
 * Passes the table and entry classes to registerClassesOnce as template arguments; a new stored
 * class has to join that list.
 */
#include "machine/PDU/Registrations.h"

#include "machine/PDU/CAdjustmentTable.h"
#include "machine/PDU/CStepTable.h"
#include "serialisation/SERI/CGlobalFactory.h"

namespace PDU {

void registerPDUClasses()
{
    SERI::registerClassesOnce<CStepTable, CStepTableRow, CAdjustmentTable, CAdjustmentTableEntry>();
}

}  // namespace PDU

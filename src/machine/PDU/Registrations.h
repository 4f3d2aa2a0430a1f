// The classes of the lookup tables that stored configuration creates by name.
#pragma once

namespace PDU {

// Registers "CStepTable", "CStepTableRow", "CAdjustmentTable" and "CAdjustmentTableEntry" with
// the global serialisation factory (once; later calls do nothing).
void registerPDUClasses();

}  // namespace PDU

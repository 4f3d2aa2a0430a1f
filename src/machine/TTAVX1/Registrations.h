// The classes of the thread tension that stored configuration creates by name.
#pragma once

namespace TTAVX1 {

// Registers "CKpLineCollection", "CRegulation", "CKpLine", "CCalibrationPointCollection" and
// "CCalibrationPoint" with the global serialisation factory (once; later calls do nothing).
void registerTTAVX1Classes();

}  // namespace TTAVX1

/*
 * Looks up a mode's name from its two numbers and writes it as one string.
 */
#include "interfaces/MACI/ModeTraceText.h"

#include "serialisation/BTI/ITypedWriter.h"
#include "system/SYMI/RunModes.h"

namespace MACI {

void writeModeName(BTI::ITypedWriter& writer, std::int32_t runMode, std::int32_t subMode)
{
    writer.writeString(SYMI::getRunModeName(runMode, subMode));
}

}  // namespace MACI

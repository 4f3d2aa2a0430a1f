/*
 * Forwards each 32-bit write as a double, because the cast selects the inherited overload, and
 * returns true for every value.
 */
#include "emulator/PFE/COutputPoints.h"

namespace PFE {

bool CDigitalOutputPoint::setValue(std::uint32_t value)
{
    setValue(static_cast<double>(value));
    return true;
}

bool CAnalogOutputPoint::setValue(std::uint32_t value)
{
    setValue(static_cast<double>(value));
    return true;
}

}  // namespace PFE

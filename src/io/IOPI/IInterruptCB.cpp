/*
 * The empty onPositionReached lets callbacks of plain inputs implement only onInterrupt.
 */
#include "io/IOPI/IInterruptCB.h"

namespace IOPI {

IInterruptCB::~IInterruptCB() = default;

void IInterruptCB::onPositionReached(std::int32_t, bool) {}

}  // namespace IOPI

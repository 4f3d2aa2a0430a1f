/*
 * Defines the callback interface's virtual destructor, which does nothing itself.
 */
#include "messaging/SPDI/IProtokollCB.h"

namespace SPDI {

IProtokollCB::~IProtokollCB() = default;

}  // namespace SPDI

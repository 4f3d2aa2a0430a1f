/*
 * Holds the virtual destructor, so that a callback can be deleted through this interface.
 */
#include "system/PDOI/IPowerDownCB.h"

namespace PDOI {

IPowerDownCB::~IPowerDownCB() = default;

}  // namespace PDOI

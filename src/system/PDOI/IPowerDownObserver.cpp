/*
 * Holds the virtual destructor, so that an observer can be deleted through this interface.
 */
#include "system/PDOI/IPowerDownObserver.h"

namespace PDOI {

IPowerDownObserver::~IPowerDownObserver() = default;

}  // namespace PDOI

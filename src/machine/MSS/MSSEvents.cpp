/*
 * Defines the storage pools for the three events the header declares.
 */
#include "machine/MSS/MSSEvents.h"

namespace MSSKZ2 {

QEL_DEFINE_POOL(toKickbackButtonRelease, 8);
QEL_DEFINE_POOL(toMSSKickbackButtonEnd, 8);
QEL_DEFINE_POOL(evMSSTimeOut, 8);

}  // namespace MSSKZ2

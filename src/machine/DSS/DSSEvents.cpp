/*
 * Gives each of the four event classes the pool its declaration announces.
 */
#include "machine/DSS/DSSEvents.h"

namespace DSS {

QEL_DEFINE_POOL(evDSSReceived, 8);
QEL_DEFINE_POOL(evDSSSerialProtokollConnectionFailed, 16);
QEL_DEFINE_POOL(evDSSSerialProtokollReceived, 8);
QEL_DEFINE_POOL(evDSSSerialProtokollSent, 8);

}  // namespace DSS

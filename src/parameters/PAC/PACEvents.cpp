/*
 * Gives each of the controller's three events a pool of its own.
 */
#include "parameters/PAC/PACEvents.h"

namespace PAC {

QEL_DEFINE_POOL(evPACSerialProtokollConnectionFailed, 16);
QEL_DEFINE_POOL(evPACSerialProtokollReceived, 32);
QEL_DEFINE_POOL(evPACSerialProtokollSent, 16);

}  // namespace PAC

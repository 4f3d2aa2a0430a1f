/*
 * Defines the pools that the event structs declare with QEL_DECLARE_POOL, one for each event type;
 * a new pooled event needs its line here too.
 */
#include "machine/BCP/BCPEvents.h"

namespace BCP {

QEL_DEFINE_POOL(evPACSerialProtokollConnectionFailed, 16);
QEL_DEFINE_POOL(evPACSerialProtokollReceived, 8);
QEL_DEFINE_POOL(evPACSerialProtokollSent, 8);
QEL_DEFINE_POOL(evBCPDataReceived, 8);
QEL_DEFINE_POOL(evBCPDataSent, 8);
QEL_DEFINE_POOL(evBCPStreamError, 64);
QEL_DEFINE_POOL(evBCPStartOfPackageReceived, 8);
QEL_DEFINE_POOL(evBCPPackeReceived, 8);
QEL_DEFINE_POOL(evBCPStart, 8);
QEL_DEFINE_POOL(evBCPStop, 8);
QEL_DEFINE_POOL(evBCPScriptTerminated, 8);

}  // namespace BCP

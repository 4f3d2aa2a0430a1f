#include "messaging/MGC/MGCEvents.h"

namespace MGC {

// At most one of each waits at a time.
QEL_DEFINE_POOL(evMGCRequests, 4);
QEL_DEFINE_POOL(evMGCPeerLeft, 4);

}  // namespace MGC

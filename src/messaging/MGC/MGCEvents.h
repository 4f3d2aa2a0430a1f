// The events of the message gateway, posted by its protocol callback.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace MGC {

// Requests wait in the gateway's port.
struct evMGCRequests : OXF::OMEventOf<4201> {
    QEL_DECLARE_POOL(evMGCRequests);
};

// The peer has gone.
struct evMGCPeerLeft : OXF::OMEventOf<4202> {
    QEL_DECLARE_POOL(evMGCPeerLeft);
};

}  // namespace MGC

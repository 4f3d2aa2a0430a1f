// The events of the parameter controller, posted by its protocol callback.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace PAC {

// A message of protocol id 1 could not be sent, or the peer has gone.
struct evPACSerialProtokollConnectionFailed : OXF::OMEventOf<1001> {
    QEL_DECLARE_POOL(evPACSerialProtokollConnectionFailed);
};

// Requests wait in the port.
struct evPACSerialProtokollReceived : OXF::OMEventOf<1002> {
    QEL_DECLARE_POOL(evPACSerialProtokollReceived);
};

// An answer has been sent.
struct evPACSerialProtokollSent : OXF::OMEventOf<1003> {
    QEL_DECLARE_POOL(evPACSerialProtokollSent);
};

}  // namespace PAC

// The events of the display snapshot service; only the received one is raised (by the
// protocol callback), the others exist for the statechart.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace DSS {

struct evDSSReceived : OXF::OMEventOf<3801> {
    QEL_DECLARE_POOL(evDSSReceived);
};

struct evDSSSerialProtokollConnectionFailed : OXF::OMEventOf<3802> {
    QEL_DECLARE_POOL(evDSSSerialProtokollConnectionFailed);
};

// Requests wait in the port.
struct evDSSSerialProtokollReceived : OXF::OMEventOf<3803> {
    QEL_DECLARE_POOL(evDSSSerialProtokollReceived);
};

struct evDSSSerialProtokollSent : OXF::OMEventOf<3804> {
    QEL_DECLARE_POOL(evDSSSerialProtokollSent);
};

}  // namespace DSS

// The events of the power-down observer. The power-down event is the observer's own embedded
// object, sent again on every edge; the others come from pools of their own.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PDOI {
class IPowerDownCB;
}

namespace PDOKZ2 {

struct evPDODeInit : OXF::OMEventOf<15201> {
    QEL_DECLARE_POOL(evPDODeInit);
    explicit evPDODeInit(SYMI::CConfirmationTokenPtr token) : token(token) {}
    SYMI::CConfirmationTokenPtr token;
};

struct evPDOPowerDown : OXF::OMEventOf<15202> {
    evPDOPowerDown() { setDeleteAfterConsume(false); }
};

struct evPDORegister : OXF::OMEventOf<15203> {
    QEL_DECLARE_POOL(evPDORegister);
    explicit evPDORegister(PDOI::IPowerDownCB* callback) : callback(callback) {}
    PDOI::IPowerDownCB* callback;
};

struct evPDOUnregister : OXF::OMEventOf<15204> {
    QEL_DECLARE_POOL(evPDOUnregister);
    explicit evPDOUnregister(PDOI::IPowerDownCB* callback) : callback(callback) {}
    PDOI::IPowerDownCB* callback;
};

struct evPDOStart : OXF::OMEventOf<15205> {
    QEL_DECLARE_POOL(evPDOStart);
};

}  // namespace PDOKZ2

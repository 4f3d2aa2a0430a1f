// The lower-thread observer's events, each from a pool of 8. Those that carry a step's token
// hold it until they are deleted, after the observer has taken (or dropped) them.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "system/SYMI/CConfirmationToken.h"

namespace LTOZorva {

template <std::int16_t Id>
struct TTokenEvent : OXF::OMEventOf<Id> {
    explicit TTokenEvent(SYMI::CConfirmationTokenPtr token) : token(std::move(token)) {}
    SYMI::CConfirmationTokenPtr token;
};

struct evLTODeInit : TTokenEvent<25801> {
    QEL_DECLARE_POOL(evLTODeInit);
    using TTokenEvent::TTokenEvent;
};
struct evLTOEnterLocked : TTokenEvent<25802> {
    QEL_DECLARE_POOL(evLTOEnterLocked);
    using TTokenEvent::TTokenEvent;
};
struct evLTOEnterOperational : TTokenEvent<25803> {
    QEL_DECLARE_POOL(evLTOEnterOperational);
    using TTokenEvent::TTokenEvent;
};
struct evLTOMainDriveStarted : OXF::OMEventOf<25804> {
    QEL_DECLARE_POOL(evLTOMainDriveStarted);
};
struct evLTOMainDriveStopped : OXF::OMEventOf<25805> {
    QEL_DECLARE_POOL(evLTOMainDriveStopped);
};

}  // namespace LTOZorva

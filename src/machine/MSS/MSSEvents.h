// The manual speed sensor's package events, each from a pool of 8. evMSSTimeOut ends a key
// hold or the kickback wait; it carries the number of the hold it belongs to, so that a late
// one never ends a newer hold. The other two exist but nothing raises them.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace MSSKZ2 {

struct toKickbackButtonRelease : OXF::OMEventOf<18401> {
    QEL_DECLARE_POOL(toKickbackButtonRelease);
};
struct toMSSKickbackButtonEnd : OXF::OMEventOf<18402> {
    QEL_DECLARE_POOL(toMSSKickbackButtonEnd);
};
struct evMSSTimeOut : OXF::OMEventOf<18403> {
    QEL_DECLARE_POOL(evMSSTimeOut);
    explicit evMSSTimeOut(std::uint32_t hold) : hold(hold) {}
    std::uint32_t hold;
};

}  // namespace MSSKZ2

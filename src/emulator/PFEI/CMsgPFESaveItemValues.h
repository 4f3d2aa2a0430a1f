// The request to the emulator to store the current values of its input expressions, so that
// the next run starts from them. No fields.
#pragma once

#include "messaging/MSGI/MessageClass.h"

namespace PFEI {

class CMsgPFESaveItemValues : public MSGI::TMessage<CMsgPFESaveItemValues> {
    QEL_MESSAGE(CMsgPFESaveItemValues);

    CMsgPFESaveItemValues() = default;
};

}  // namespace PFEI

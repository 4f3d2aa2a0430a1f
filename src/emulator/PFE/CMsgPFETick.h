// The beat of the emulator's time-dependent expressions: a message without fields, sent once
// per 10 ms framework tick while the emulator runs. Not creatable by name. Its receivers that
// ask for direct delivery are called inside the send, on the emulator's thread.
#pragma once

#include "messaging/MSGI/MessageClass.h"

namespace PFE {

class CMsgPFETick : public MSGI::TMessage<CMsgPFETick> {
    QEL_MESSAGE(CMsgPFETick);

    CMsgPFETick() = default;
};

}  // namespace PFE

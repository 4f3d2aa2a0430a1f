// The events of the driver package: start, stop and de-initialise of the input pollers, the
// package's data and command events, which nothing sends, and the events of the stepper command
// runner and the composite command (ids 27213 to 27218). These carry nothing; their receivers
// own them as members, made once with delete-after-consume off and sent again and again, so
// that callbacks from foreign threads never allocate.
#pragma once

#include <cstdint>
#include <utility>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "system/SYMI/CConfirmationToken.h"

namespace UHD {

struct evUHDStart : OXF::OMEventOf<27201> {
    QEL_DECLARE_POOL(evUHDStart);
};
struct evUHDStop : OXF::OMEventOf<27202> {
    QEL_DECLARE_POOL(evUHDStop);
};
struct evUHDDeinit : OXF::OMEventOf<27203> {
    QEL_DECLARE_POOL(evUHDDeinit);
    explicit evUHDDeinit(SYMI::CConfirmationTokenPtr token) : token(std::move(token)) {}
    SYMI::CConfirmationTokenPtr token;
};

#define QEL_UHD_PAIR_EVENT(Name, Id)                                                     \
    struct Name : OXF::OMEventOf<Id> {                                                   \
        QEL_DECLARE_POOL(Name);                                                          \
        Name(std::int32_t first = 0, std::int32_t second = 0) : first(first), second(second) {} \
        std::int32_t first;                                                              \
        std::int32_t second;                                                             \
    };
#define QEL_UHD_VALUE_EVENT(Name, Id)                    \
    struct Name : OXF::OMEventOf<Id> {                   \
        QEL_DECLARE_POOL(Name);                          \
        explicit Name(std::int32_t value = 0) : value(value) {} \
        std::int32_t value;                              \
    };
#define QEL_UHD_PLAIN_EVENT(Name, Id) \
    struct Name : OXF::OMEventOf<Id> { \
        QEL_DECLARE_POOL(Name);       \
    };

QEL_UHD_PAIR_EVENT(evUHDSendData, 27204)
QEL_UHD_PLAIN_EVENT(evUHDOnDataSent, 27205)
QEL_UHD_PAIR_EVENT(evUHDReceiveData, 27206)
QEL_UHD_PLAIN_EVENT(evUHDOnDataReceived, 27207)
QEL_UHD_PAIR_EVENT(evUHDExecuteCommand, 27208)
QEL_UHD_VALUE_EVENT(evUHDOnCommandExecuted, 27209)
QEL_UHD_VALUE_EVENT(evUHDOnCommandFailed, 27210)
QEL_UHD_VALUE_EVENT(evUHDOnCommandTimedOut, 27211)
QEL_UHD_PAIR_EVENT(evUHDProcessCommandRequest, 27212)

#undef QEL_UHD_PAIR_EVENT
#undef QEL_UHD_VALUE_EVENT
#undef QEL_UHD_PLAIN_EVENT

template <std::int16_t Id>
struct TMemberEvent : OXF::OMEventOf<Id> {
    TMemberEvent() { this->setDeleteAfterConsume(false); }
};

using evStepperCmdPrepared = TMemberEvent<27213>;
using evStepperCmdTriggered = TMemberEvent<27214>;
using evStepperCmdDone = TMemberEvent<27215>;
using evStepperCmdCheckPendingCmd = TMemberEvent<27216>;
using evStepperCmdAbort = TMemberEvent<27217>;
using evStepperCmdFailed = TMemberEvent<27218>;

}  // namespace UHD

// The events of the machine controller's reactive objects, numbered from 28201. The events
// that come often or from other threads come from pools of their own (8 blocks each), the
// others from the framework heap. The token of evMACDeInit is released when the event is
// deleted after its dispatch, so a step that hands its token over is confirmed once the
// receiver has taken (or dropped) the event.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "system/SYMI/CConfirmationToken.h"

namespace MAC {

// A mode pair carried by an event.
struct CModeEventData {
    CModeEventData(std::int32_t runMode, std::int32_t subMode) : runMode(runMode), subMode(subMode) {}
    std::int32_t runMode;
    std::int32_t subMode;
};

// An answer to a preferred-mode question.
struct CPreferredModeData {
    CPreferredModeData(bool preferred, std::int32_t subMode, std::int32_t runMode)
        : preferred(preferred), subMode(subMode), runMode(runMode)
    {
    }
    bool preferred;
    std::int32_t subMode;
    std::int32_t runMode;
};

struct evMACEnterPreviousMode : OXF::OMEventOf<28201> {};

struct evMACSystemManagerDone : OXF::OMEventOf<28202> {};

struct evMACEnterInitialMode : OXF::OMEventOf<28203> {};

struct evMACRestrictionSet : OXF::OMEventOf<28204> {};

struct evMACEnterRunMode : OXF::OMEventOf<28205>, CModeEventData {
    using CModeEventData::CModeEventData;
};

struct evMACDeInit : OXF::OMEventOf<28206> {
    QEL_DECLARE_POOL(evMACDeInit);
    explicit evMACDeInit(SYMI::CConfirmationTokenPtr token = {}) : token(std::move(token)) {}
    SYMI::CConfirmationTokenPtr token;
};

struct evMACEnterPreviousRunMode : OXF::OMEventOf<28207> {
    QEL_DECLARE_POOL(evMACEnterPreviousRunMode);
};

struct evMACProductionTest : OXF::OMEventOf<28208>, CPreferredModeData {
    QEL_DECLARE_POOL(evMACProductionTest);
    using CPreferredModeData::CPreferredModeData;
};

struct evMACVirtualFunctionCalled : OXF::OMEventOf<28209> {
    QEL_DECLARE_POOL(evMACVirtualFunctionCalled);
};

struct evMACEnterInitialRunMode : OXF::OMEventOf<28210>, CModeEventData {
    using CModeEventData::CModeEventData;
};

struct evMACMotorStart : OXF::OMEventOf<28211> {
    QEL_DECLARE_POOL(evMACMotorStart);
};

struct evMACMotorStop : OXF::OMEventOf<28212> {
    QEL_DECLARE_POOL(evMACMotorStop);
};

struct evMACAutomaticUpdate : OXF::OMEventOf<28213>, CPreferredModeData {
    QEL_DECLARE_POOL(evMACAutomaticUpdate);
    using CPreferredModeData::CPreferredModeData;
};

struct evMACRestrictionNotSet : OXF::OMEventOf<28214> {
    QEL_DECLARE_POOL(evMACRestrictionNotSet);
};

struct evMACPowerDown : OXF::OMEventOf<28215> {
    QEL_DECLARE_POOL(evMACPowerDown);
};

// The machine observer's store of that number is written.
struct evMACCountersStored : OXF::OMEventOf<28216> {
    explicit evMACCountersStored(std::uint64_t store) : store(store) {}
    const std::uint64_t store;
};

}  // namespace MAC

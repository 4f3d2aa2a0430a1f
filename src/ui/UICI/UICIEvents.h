// The events of the UI's reactive objects (ids 24801 to 24813). They come from the general heap;
// an event that carries a token or a bus message holds one reference to it until it goes, so a
// request its receiver discards still lets its caller's step complete.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMEvent.h"
#include "messaging/MSBI/IMsg.h"
#include "ui/UICI/CUIConfirmationToken.h"

namespace UICI {

// Which request a confirmation answers.
enum EUIRequest : std::int32_t { kNoRequest = 0, kInitializeRequest = 1, kDeinitializeRequest = 2 };

template <std::int16_t Id>
struct TUICITokenEvent : OXF::OMEventOf<Id> {
    explicit TUICITokenEvent(CUIConfirmationTokenPtr token) : token(std::move(token)) {}
    CUIConfirmationTokenPtr token;
};

template <std::int16_t Id>
struct TUICIConfirmEvent : OXF::OMEventOf<Id> {
    explicit TUICIConfirmEvent(EUIRequest request) : request(request) {}
    EUIRequest request;
};

using evUICIInitialize = TUICITokenEvent<24801>;
using evUICIDeInitialize = TUICITokenEvent<24802>;
struct evUICIStart : OXF::OMEventOf<24803> {};
struct evUICITerminate : OXF::OMEventOf<24804> {};
using evUICIConfirmDone = TUICIConfirmEvent<24805>;
using evUICIConfirmFailed = TUICIConfirmEvent<24806>;

struct evUICIDispatchMsg : OXF::OMEventOf<24807> {
    explicit evUICIDispatchMsg(const MSBI::IMsg& message) : message(&message) {}
    MMU::CRcPtrConst<MSBI::IMsg> message;
};

struct evUICIEnterRunMode : OXF::OMEventOf<24808> {
    evUICIEnterRunMode(std::int32_t runMode, std::int32_t subMode, CUIConfirmationTokenPtr token)
        : runMode(runMode), subMode(subMode), token(std::move(token))
    {
    }
    std::int32_t runMode;
    std::int32_t subMode;
    CUIConfirmationTokenPtr token;
};

struct evUICIStartRunMode : OXF::OMEventOf<24809> {};
using evUICIPrepareModeChange = TUICITokenEvent<24810>;
// Declared for completeness: nothing in the system sends or takes it.
struct evUICIUpdateDelayed : OXF::OMEventOf<24811> {};
struct evUICIEnterSetup : OXF::OMEventOf<24812> {};
struct evUICIExitSetup : OXF::OMEventOf<24813> {};

}  // namespace UICI

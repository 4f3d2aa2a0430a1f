// The events of the platform emulator: the start-up and the initialised request of the
// emulator's statechart, and the start and stop of a script activation.
#pragma once

#include "framework/OXF/OMEvent.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PFE {

struct evPFEStartup : OXF::OMEventOf<29801> {};

// The token is always empty.
struct evPFEDoInitialize : OXF::OMEventOf<29802> {
    explicit evPFEDoInitialize(SYMI::CConfirmationTokenPtr token = {}) : token(std::move(token)) {}
    SYMI::CConfirmationTokenPtr token;
};

struct evPFEStart : OXF::OMEventOf<29803> {};
struct evPFEStop : OXF::OMEventOf<29804> {};

}  // namespace PFE

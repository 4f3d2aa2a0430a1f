// The events of the platform emulator: the start-up and the initialised request of the
// emulator's statechart, and the start and stop of a script activation.
#pragma once

#include "emulator/PFE/TraceChannel.h"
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

// An event the emulator's thread no longer takes: deleted, with an Error line naming what is
// left undone.
template <class Event>
void dropRefused(Event* event, const char* what)
{
    delete event;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the emulator's thread takes no more events: ",
              what, " not done");
}

}  // namespace PFE

// The base of the stitch regulation's reactive objects whose statechart is a table (see
// OMTableReactive.h). The owner builds its chart in its constructor (makeChart); doStart starts
// it and fails the token when it cannot; doPrepareTerminate posts evASLDoPrepareTerminate with
// the token, which the owner's rows take into terminationPrepared. terminationPrepared takes
// every event but those of the framework's termination.
//
//     class CLink : public TAslReactive<CLink> {
//     public:
//         enum State { kRoot, kWorking, kTerminationPrepared };
//         explicit CLink(OXF::OMThread* thread) : TAslReactive(thread) { makeChart(CChart::table()); }
//     };
#pragma once

#include <utility>

#include "framework/OXF/OMTableReactive.h"
#include "machine/ASL/ASLEvents.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

template <class Owner, class Base = OXF::OMReactive>
class TAslReactive : public OXF::OMTableReactive<Owner, Base> {
public:
    using OXF::OMTableReactive<Owner, Base>::OMTableReactive;

    // Starts the statechart; fails the token when it cannot.
    void doStart(SYMI::CConfirmationTokenPtr token)
    {
        if (!this->startBehavior()) token->fail();
    }
    // The token is confirmed once the object has taken the event.
    void doPrepareTerminate(SYMI::CConfirmationTokenPtr token)
    {
        this->sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
    }
    // The root counts as active from the construction on.
    bool isIn(int state) const
    {
        return state == this->chart().table().root() || OXF::OMTableReactive<Owner, Base>::isIn(state);
    }

protected:
    int rootTakeEvent() override
    {
        if (isIn(Owner::kTerminationPrepared) && !this->isTerminating()) return OXF::IOxfReactive::eventConsumed;
        return Base::rootTakeEvent();
    }
};

}  // namespace ASL

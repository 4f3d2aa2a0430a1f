// The base of the stitch regulation's reactive objects whose statechart is a table (see
// OMStatechart.h). The owner builds its chart in its constructor (makeChart); doStart starts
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

#include <memory>
#include <utility>

#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMStatechart.h"
#include "machine/ASL/ASLEvents.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

template <class Owner, class Base = OXF::OMReactive>
class TAslReactive : public Base {
public:
    using Base::Base;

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
    bool isIn(int state) const { return state == m_chart->table().root() || m_chart->isIn(state); }

protected:
    // Once, from the owner's constructor.
    void makeChart(const OXF::OMStatechartTable<Owner>& table)
    {
        m_chart = std::make_unique<OXF::OMStatechart<Owner>>(static_cast<Owner&>(*this), table);
        this->setRootState(&m_chart->root());
    }

    int rootTakeEvent() override
    {
        if (isIn(Owner::kTerminationPrepared) && !this->isTerminating()) return OXF::IOxfReactive::eventConsumed;
        return Base::rootTakeEvent();
    }

private:
    std::unique_ptr<OXF::OMStatechart<Owner>> m_chart;
};

}  // namespace ASL

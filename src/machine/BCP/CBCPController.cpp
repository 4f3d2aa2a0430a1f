#include "machine/BCP/CBCPController.h"

#include "framework/OXF/OMStatechart.h"
#include "machine/BCP/BCPEvents.h"

namespace BCP {

// The statechart as its rows. Without a port there is nothing to read; a sent message needs
// nothing either.
struct CBCPController::CChart : OXF::OMChartOf<CBCPController, CChart> {
    static constexpr OXF::OMStateNode states[] = {{ROOT}, {initialized, ROOT}};
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source     trigger                                                                    guard  actions             target
        {initialized, evPACSerialProtokollConnectionFailed::eventId,                             {},    &S::unsubscribeAll, OXF::OMStay},
        {initialized, {evPACSerialProtokollReceived::eventId, evPACSerialProtokollSent::eventId}, {},    {},                 OXF::OMStay},
    };
};

CBCPController::CBCPController(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
}

CBCPController::~CBCPController() = default;

void CBCPController::doInitialize(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CBCPController::onConnectionFailed()
{
    sendOrFail(new evPACSerialProtokollConnectionFailed);
}

void CBCPController::onReceived()
{
    sendOrFail(new evPACSerialProtokollReceived);
}

void CBCPController::onSent()
{
    sendOrFail(new evPACSerialProtokollSent);
}

}  // namespace BCP

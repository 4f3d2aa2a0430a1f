#include "machine/BCP/CBCPController.h"

#include "framework/OXF/OMStateOf.h"
#include "machine/BCP/BCPEvents.h"

namespace BCP {

class CBCPController_ROOT final : public OXF::OMComponentStateOf<CBCPController> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CBCPController_initialized final : public OXF::OMLeafStateOf<CBCPController> {
    using OMLeafStateOf::OMLeafStateOf;
};

struct CBCPController::CStates {
    explicit CStates(CBCPController& owner) : root(owner, ROOT), initializedState(owner, initialized, &root, &root) {}
    CBCPController_ROOT root;
    CBCPController_initialized initializedState;
};

CBCPController::CBCPController(OXF::OMThread* thread) : OMReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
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

bool CBCPController::isIn(State state) const
{
    return state == ROOT ? m_states->root.isIn() : m_states->initializedState.isIn();
}

int CBCPController::defaultTransition(int)
{
    return m_states->initializedState.enterDefault();
}

// Without a port there is nothing to read; a sent message needs nothing either.
int CBCPController::takeEventIn(int state)
{
    if (state != initialized) return 0;
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evPACSerialProtokollConnectionFailed::eventId)) {
        subscribeAll(false);
        return eventConsumed;
    }
    if (event->isTypeOf(evPACSerialProtokollReceived::eventId) || event->isTypeOf(evPACSerialProtokollSent::eventId)) {
        return eventConsumed;
    }
    return 0;
}

}  // namespace BCP

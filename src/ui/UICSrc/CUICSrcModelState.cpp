/*
 * Holds the number of the last test response and offers it to observers, while the button models
 * only send commands. Control runs in a loop: setValue posts a command on the bus, a response
 * comes back to onMsgSrcResponse, and only then does the stored state change and the observers
 * hear of it.
 */
#include "ui/UICSrc/CUICSrcModelState.h"

#include "messaging/MSBI/ServiceTestMessages.h"
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICI/UICIEvents.h"
#include "ui/UICUtil/CUIActionMsg.h"

namespace UICSrc {

// The end comes from the last release, which may happen in any state: the statechart ends there
// as it does from uninitialized, and the model leaves the bus.
const UICI::CUIReactiveRows& CUICSrcModelState::chartRows()
{
    using UICI::IUIReactive;
    // Built on the first call and shared by the models of this class and its derived ones; the
    // terminate row is joined to the inherited rows.
    static const UICI::CUIReactiveRows rows(
        {
            // source                                  trigger                          guard, actions, target
            {{kInitializing, kReady, kUninitializing}, UICI::evUICITerminate::eventId, {},
             {UICI::rowAction<CUICSrcModelState>(&CUICSrcModelState::unsubscribe), &IUIReactive::onTerminate,
              &IUIReactive::setShouldTerminate},
             OXF::OMNoTarget},
        },
        IUIReactiveAndMsgHandler::chartRows().rows());
    return rows;
}

CUICSrcModelState::CUICSrcModelState(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread, chartRows().table()) {}

void CUICSrcModelState::reset()
{
    m_testState = 0;
    notifyAll();
}

bool CUICSrcModelState::create()
{
    UIF::CUIFValueModel::addRef();
    return true;
}

void CUICSrcModelState::onInitialize(UICI::CUIConfirmationTokenPtr)
{
    setAccepting(MSBI::kMsgSrcResponse, true);
}

// Responses stay accepted here; the unsubscribe in the terminate row takes the model off the bus.
void CUICSrcModelState::onDeinitialize(UICI::CUIConfirmationTokenPtr) {}

void CUICSrcModelState::onMsgSrcResponse(const MSBI::CMsgSrcResponse& message)
{
    m_testState = message.getResponse();
    // A response that repeats the stored state is announced too.
    notifyAll();
}

void CUICSrcModelState::post(std::int32_t command)
{
    UICUtil::CUIActionMsg::sendOnBus(new MSBI::CMsgSrcCommand(command));
}

void CUICSrcModelState::terminateThing()
{
    UIF::CUIFValueModel::release();
}

void CUICSrcModelState::deleteSelf()
{
    // The base is named on purpose: an unqualified call would reach the override above, which
    // releases a reference instead of ending the reactive part.
    IUIReactive::terminateThing();
}

void CUICSrcModelStartStep::setValue(float)
{
    // The argument is ignored and the state decides: 0, 3 and 4 post a start, 1 and 2 post a step,
    // so one button serves for both.
    post(isTestRunning() ? MSBI::CMsgSrcCommand::eStep : MSBI::CMsgSrcCommand::eStart);
}

void CUICSrcModelStartStop::setValue(float value)
{
    post(value != 0.0f ? MSBI::CMsgSrcCommand::eStart : MSBI::CMsgSrcCommand::eStop);
}

void CUICSrcModelStep::setValue(float)
{
    post(MSBI::CMsgSrcCommand::eStep);
}

}  // namespace UICSrc

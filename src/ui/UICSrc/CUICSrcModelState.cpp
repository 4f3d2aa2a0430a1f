#include "ui/UICSrc/CUICSrcModelState.h"

#include "messaging/MSBI/ServiceTestMessages.h"
#include "ui/UICI/UICIEvents.h"
#include "ui/UICUtil/CUIActionMsg.h"

namespace UICSrc {

CUICSrcModelState::CUICSrcModelState(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread) {}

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

void CUICSrcModelState::onDeinitialize(UICI::CUIConfirmationTokenPtr) {}

void CUICSrcModelState::onMsgSrcResponse(const MSBI::CMsgSrcResponse& message)
{
    m_testState = message.getResponse();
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
    IUIReactive::terminateThing();
}

int CUICSrcModelState::takeEventIn(int state)
{
    // The end comes from the last release, which may happen in any state: leave that state
    // (and the bus) first, then end as from uninitialized.
    if (getCurrentEvent()->isTypeOf(UICI::evUICITerminate::eventId) &&
        (state == kInitializing || state == kReady || state == kUninitializing)) {
        unsubscribe();
        transition(static_cast<EState>(state), kUninitialized);
        return IUIReactiveAndMsgHandler::takeEventIn(kUninitialized);
    }
    return IUIReactiveAndMsgHandler::takeEventIn(state);
}

void CUICSrcModelStartStep::setValue(float)
{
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

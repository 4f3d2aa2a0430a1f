#include "ui/UICI/IUISubApp.h"

#include "ui/UICI/CUIParameters.h"

namespace UICI {

IUISubApp::IUISubApp(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread), m_parameters(std::make_unique<CUIParameters>()) {}

IUISubApp::~IUISubApp() = default;

void IUISubApp::enterSetup()
{
    queue(new evUICIEnterSetup);
}

void IUISubApp::exitSetup()
{
    queue(new evUICIExitSetup);
}

void IUISubApp::prepareModeChange(CUIConfirmationTokenPtr) {}

void IUISubApp::onSystemModeChanged(std::int32_t, std::int32_t) {}

int IUISubApp::takeEventIn(int state)
{
    if (state == kTop) {
        if (getCurrentEvent()->isTypeOf(evUICIEnterSetup::eventId)) {
            onEnterSetup();
            return eventConsumed;
        }
        if (getCurrentEvent()->isTypeOf(evUICIExitSetup::eventId)) {
            onExitSetup();
            return eventConsumed;
        }
    }
    return IUIReactiveAndMsgHandler::takeEventIn(state);
}

}  // namespace UICI

#include "ui/UICI/IUISubApp.h"

#include "ui/UICI/CUIParameters.h"
#include "ui/UICI/IUIReactiveChart.h"

namespace UICI {

// The rows of a sub-application, before those of the bus handler: setup sets it aside and
// resumes it in whatever state it is.
const CUIReactiveRows& IUISubApp::chartRows()
{
    static const CUIReactiveRows rows(
        {
            // source trigger                    guard  actions                              target
            {kTop,    evUICIEnterSetup::eventId, {},    rowAction(&IUISubApp::onEnterSetup), OXF::OMStay},
            {kTop,    evUICIExitSetup::eventId,  {},    rowAction(&IUISubApp::onExitSetup),  OXF::OMStay},
        },
        IUIReactiveAndMsgHandler::chartRows().rows());
    return rows;
}

IUISubApp::IUISubApp(OXF::OMThread* thread)
    : IUIReactiveAndMsgHandler(thread, chartRows().table()), m_parameters(std::make_unique<CUIParameters>())
{
}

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

}  // namespace UICI

#include "ui/UICZorva/CUICZorvaMGR.h"

#include "ui/UICZorva/CUIMainApp.h"

namespace UICZorva {

void CUICZorvaMGR::doCreateSubSystem()
{
    auto* app = new CUIMainApp;
    m_created = true;
    app->create();
}

UICI::IUIMainApp* CUICZorvaMGR::getMainApp()
{
    return m_created ? UICI::IUIMainApp::getInstance() : nullptr;
}

}  // namespace UICZorva

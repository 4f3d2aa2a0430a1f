/*
 * Sends the message through the inherited sender; create and terminate must come in pairs to keep
 * the reference count balanced.
 */
#include "ui/UICEby/CUIActionEbyCalibrate.h"

namespace UICEby {

bool CUIActionEbyCalibrate::create()
{
    UICI::IUIAction::addRef();
    return true;
}

void CUIActionEbyCalibrate::terminate() { UICI::IUIAction::release(); }

void CUIActionEbyCalibrate::execute(float) { EBYI::CMsgEBYCalibrateModule::CMsgEBYCalibrateModuleSender::send(); }

}  // namespace UICEby

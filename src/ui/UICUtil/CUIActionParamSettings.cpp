/*
 * Sends requests about the settings as a whole, with the layer or scope held by the action
 * deciding what is affected. The common base ties one reference to create and terminate.
 */
#include "ui/UICUtil/CUIActionParamSettings.h"

#include "messaging/MSBI/SewMessages.h"
#include "ui/UICUtil/CUIActionMsg.h"

namespace UICUtil {

bool CUIActionParamSettings::create()
{
    UICI::IUIAction::addRef();
    return true;
}

bool CUIActionParamSettings::connect()
{
    return CUIActionMsg::checkBus("CUIActionParamSettings");
}

void CUIActionParamSettings::terminate()
{
    UICI::IUIAction::release();
}

void CUIActionParamClearSettings::execute(float)
{
    PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerSender::send(m_layer);
}

void CUIActionParamResetAllToFactory::execute(float)
{
    PARI::CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactorySender::send(m_scope);
    // Scope 12 is 8 plus 4 and so includes sewing; 4 or 16 ends with the parameter request.
    if (m_scope == 8 || m_scope == 12) {
        CUIActionMsg::sendOnBus(new MSBI::CMsgSewResetStitchSettings(MSBI::CMsgSewResetStitchSettings::TEMP, 1));
    }
}

}  // namespace UICUtil

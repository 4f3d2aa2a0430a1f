/*
 * Connects UI actions to the application bus, which is looked up afresh at each call rather than
 * kept, so a bus that appears or goes later is noticed.
 */
#include "ui/UICUtil/CUIActionMsg.h"

#include "messaging/MSBI/IMsg.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "ui/UICUtil/TraceChannel.h"

namespace UICUtil {

MSBI::IMsgBus* CUIActionMsg::getBus()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    return manager != nullptr ? manager->getMsgBus() : nullptr;
}

// The caller gives up the message whatever the result and must not use it afterwards.
bool CUIActionMsg::sendOnBus(MSBI::IMsg* message)
{
    if (MSBI::IMsgBus* bus = getBus()) {
        bus->send(message);
        return true;
    }
    delete message;
    return false;
}

bool CUIActionMsg::checkBus(const char* who)
{
    if (getBus() != nullptr) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default, who, ": no MSBI::IMsgBusMGR available!");
    return false;
}

bool CUIActionMsg::create()
{
    UICI::IUIAction::addRef();
    return true;
}

bool CUIActionMsg::connect()
{
    return checkBus("CUIActionMsg");
}

void CUIActionMsg::terminate()
{
    // Pairs with the addRef in create, so call it once per create.
    UICI::IUIAction::release();
}

}  // namespace UICUtil

#include "ui/UICUtil/CUIActionEnterInitialMode.h"

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "ui/UICUtil/TraceChannel.h"

namespace UICUtil {

namespace {

MSBI::IMsgBus* bus()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    return manager != nullptr ? manager->getMsgBus() : nullptr;
}

}  // namespace

bool CUIActionEnterInitialMode::create()
{
    addRef();
    return true;
}

bool CUIActionEnterInitialMode::connect()
{
    if (bus() != nullptr) return IUIThing::connect();
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default, "CUIActionMsg: no MSBI::IMsgBusMGR available!");
    return false;
}

void CUIActionEnterInitialMode::terminate()
{
    IUIThing::terminate();
    release();
}

void CUIActionEnterInitialMode::execute(float)
{
    if (MSBI::IMsgBus* b = bus()) b->send(new MSBI::CMsgEnterInitialMode);
}

}  // namespace UICUtil

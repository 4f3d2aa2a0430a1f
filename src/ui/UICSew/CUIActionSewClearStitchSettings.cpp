#include "ui/UICSew/CUIActionSewClearStitchSettings.h"

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/SewMessages.h"
#include "ui/UICSew/TraceChannel.h"

namespace UICSew {

namespace {

MSBI::IMsgBus* clearActionBus()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    return manager != nullptr ? manager->getMsgBus() : nullptr;
}

}  // namespace

bool CUIActionSewClearStitchSettings::create()
{
    IUIAction::addRef();
    return true;
}

bool CUIActionSewClearStitchSettings::connect()
{
    if (clearActionBus() != nullptr) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default,
              "CUIActionSewClearStitchSettings: no MSBI::IMsgBusMGR available!");
    return false;
}

void CUIActionSewClearStitchSettings::terminate()
{
    IUIAction::release();
}

void CUIActionSewClearStitchSettings::execute(float)
{
    if (MSBI::IMsgBus* bus = clearActionBus()) {
        bus->send(new MSBI::CMsgSewResetStitchSettings(MSBI::CMsgSewResetStitchSettings::TEMP, 1));
    }
}

}  // namespace UICSew

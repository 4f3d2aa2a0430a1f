/*
 * Turns a press into one bus message: execute takes a message from the derived class's makeMessage
 * and passes it to sendOnBus. The bus is looked up again at each use and never cached, so a passed
 * connect does not promise a bus at the later press.
 */
#include "ui/UICSew/CUIActionSewStitchSettings.h"

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/SewMessages.h"
#include "ui/UICSew/TraceChannel.h"

namespace UICSew {

MSBI::IMsgBus* CUIActionSewBusAction::bus()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    return manager != nullptr ? manager->getMsgBus() : nullptr;
}

void CUIActionSewBusAction::sendOnBus(MSBI::IMsg* message)
{
    if (MSBI::IMsgBus* target = bus()) {
        target->send(message);
    } else {
        delete message;
    }
}

bool CUIActionSewBusAction::create()
{
    IUIAction::addRef();
    return true;
}

bool CUIActionSewBusAction::connect()
{
    if (bus() != nullptr) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default, className(), ": no MSBI::IMsgBusMGR available!");
    return false;
}

void CUIActionSewBusAction::terminate()
{
    IUIAction::release();
}

void CUIActionSewBusAction::execute(float)
{
    sendOnBus(makeMessage());
}

MSBI::IMsg* CUIActionSewResetStitchSettings::makeMessage()
{
    // Each press needs a new object, because sendOnBus gives the message away or deletes it.
    return new MSBI::CMsgSewResetStitchSettings(MSBI::CMsgSewResetStitchSettings::USER, 1);
}

MSBI::IMsg* CUIActionSewSaveStitchSettings::makeMessage()
{
    return new MSBI::CMsgSewSaveStitchSettings;
}

MSBI::IMsg* CUIActionSewRewindToStart::makeMessage()
{
    return new MSBI::CMsgSewRewindToStart;
}

}  // namespace UICSew

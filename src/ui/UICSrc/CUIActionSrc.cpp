/*
 * Turns button presses into bus messages: connect checks that there is a bus, and each execute
 * then builds a new message from the number stored in its action and hands it to sendOnBus.
 */
#include "ui/UICSrc/CUIActionSrc.h"

#include "messaging/MSBI/RunModeMessages.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "ui/UICSrc/TraceChannel.h"

namespace UICSrc {

bool CUIActionSrc::connect()
{
    if (getBus() != nullptr) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default, "CUIActionSrc: no MSBI::IMsgBusMGR available!");
    return false;
}

void CUIActionSrcCommand::execute(float)
{
    sendOnBus(new MSBI::CMsgSrcCommand(m_command));
}

void CUIActionSrcMode::execute(float)
{
    sendOnBus(new MSBI::CMsgEnterServiceMode(m_subMode));
}

void CUIActionPTMode::execute(float)
{
    sendOnBus(new MSBI::CMsgEnterProductionTestMode(m_subMode));
}

}  // namespace UICSrc

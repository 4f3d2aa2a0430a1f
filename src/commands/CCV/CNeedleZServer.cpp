/*
 * Reports from window notifications and keeps the window registered only in drive state 0. The
 * constructor registers it at once, without waiting for a first state message.
 */
#include "commands/CCV/CNeedleZServer.h"

namespace CCV {

namespace {
constexpr std::int32_t kNeedleZPositionTop = 21;
}

CNeedleZServer::CNeedleZServer(bool top) : m_top(top)
{
    registerWindow(window(), 0);
}

void CNeedleZServer::receive(const UMSI::CMsgUMSDriveState& message)
{
    if (message.getState() != 0) {
        unregisterWindow(window());
    } else {
        registerWindow(window(), 0);
    }
}

void CNeedleZServer::receive(const UMSI::CMsgUMSPositionWindowReached& message)
{
    // A notification with getInWindow() false reports the item as not fulfilled.
    if (m_top && message.getWindowName() == kNeedleTopWindow) report(kNeedleZPositionTop, message.getInWindow(), false);
}

}  // namespace CCV

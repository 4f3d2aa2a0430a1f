/*
 * Translates between messages and window callbacks in both directions. Incoming requests are
 * looked up by window name through the CWindowCB base; onWindow sends outgoing notifications with
 * the target list the window hands over.
 */
#include "machine/UMS/CWindow2Msg.h"

namespace UMS {

// The receivers start unsubscribed, so no message can reach the object while it is still being
// built; subscribe has to follow.
CWindow2Msg::CWindow2Msg(CWindowEncoderManager& manager)
    : UMSI::CMsgUMSPositionRegisterWindow::CMsgUMSPositionRegisterWindowReceiver(NotSubscribed{}),
      UMSI::CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeReceiver(NotSubscribed{}),
      UMSI::CMsgUMSPositionSetMaxSpeed::CMsgUMSPositionSetMaxSpeedReceiver(NotSubscribed{})
{
    setManager(&manager);
}

void CWindow2Msg::subscribe()
{
    UMSI::CMsgUMSPositionRegisterWindow::CMsgUMSPositionRegisterWindowReceiver::subscribe();
    UMSI::CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeReceiver::subscribe();
    UMSI::CMsgUMSPositionSetMaxSpeed::CMsgUMSPositionSetMaxSpeedReceiver::subscribe();
}

void CWindow2Msg::receive(const UMSI::CMsgUMSPositionRegisterWindow& message)
{
    if (!message.getAdd()) {
        // The limit is set on the window, not on this registration, so dropping a window resets
        // its minimum time to 0 explicitly.
        CWindowCB::setMinWindowTime(message.getWindowName(), 0, true);
        registerWindow(message.getWindowName(), false, false);
        return;
    }
    registerWindow(message.getWindowName(), true, true, message.getReceiverList());
}

void CWindow2Msg::receive(const UMSI::CMsgUMSPositionSetMinWindowTime& message)
{
    CWindowCB::setMinWindowTime(message.getWindowName(), message.getMinTimeUs(), message.getUseBrake());
}

void CWindow2Msg::receive(const UMSI::CMsgUMSPositionSetMaxSpeed& message)
{
    CWindowCB::setMaxSpeed(message.getWindowName(), message.getSpeedRpm(), message.getUseBrake());
}

void CWindow2Msg::onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                           UMSI::CWindow2ReceiverList* targets)
{
    send(windowName, inWindow, direction, windowTimeUs, targets);
}

}  // namespace UMS

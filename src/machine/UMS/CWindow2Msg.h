// The encoder windows as messages: the window registry's requests to follow or drop a window
// (CMsgUMSPositionRegisterWindow) register this adapter on the window, and each of the
// window's notifications goes out as CMsgUMSPositionWindowReached to the window's receivers;
// the windows' limit requests (CMsgUMSPositionSetMinWindowTime, CMsgUMSPositionSetMaxSpeed)
// are passed on. Made unsubscribed and subscribed once whole (MSGI::makeSubscribed).
#pragma once

#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/WindowLimitMessages.h"
#include "machine/UMS/CWindowCB.h"

namespace UMS {

class CWindow2Msg : public CWindowCB,
                    public UMSI::CMsgUMSPositionRegisterWindow::CMsgUMSPositionRegisterWindowReceiver,
                    public UMSI::CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeReceiver,
                    public UMSI::CMsgUMSPositionSetMaxSpeed::CMsgUMSPositionSetMaxSpeedReceiver,
                    public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender {
public:
    explicit CWindow2Msg(CWindowEncoderManager& manager);

    // Subscribes the three receivers.
    void subscribe();

    void receive(const UMSI::CMsgUMSPositionRegisterWindow& message) override;
    void receive(const UMSI::CMsgUMSPositionSetMinWindowTime& message) override;
    void receive(const UMSI::CMsgUMSPositionSetMaxSpeed& message) override;
    void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                  UMSI::CWindow2ReceiverList* targets) override;
};

}  // namespace UMS

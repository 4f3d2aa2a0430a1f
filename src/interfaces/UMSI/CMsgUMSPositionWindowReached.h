// The main drive's notice that the shaft entered ("InWindow" true) or left a named window,
// with the direction of rotation and the time it needs to cross the window. Notifications go
// only to the receivers registered for their window, through the window registry
// (CWindowManager.h); a window receiver subscribes to the class's channel for its whole life,
// which only counts it.
//
//     class CNeedleWatch : public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
//         CNeedleWatch() { registerWindow("CCV_NeedleTop", 0); }
//         void receive(const UMSI::CMsgUMSPositionWindowReached& m) override { ... m.getInWindow() ... }
//     };
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/UMSI/WindowLimitMessages.h"
#include "messaging/MSGI/MessageClass.h"

namespace TCSI {
class CTraceChannel;
}

namespace UMSI {

class CWindow2ReceiverList;

class CMsgUMSPositionWindowReached : public MSGI::TMessage<CMsgUMSPositionWindowReached> {
    QEL_MESSAGE_CLASS(CMsgUMSPositionWindowReached);

public:
    class CMsgUMSPositionWindowReachedReceiver;
    using CMsgUMSPositionWindowReachedSender = MSGI::TMsgSender<CMsgUMSPositionWindowReached>;

    CMsgUMSPositionWindowReached() { link(); }
    CMsgUMSPositionWindowReached(std::string windowName, bool inWindow, std::int32_t direction,
                                 std::int32_t windowTimeUs, CWindow2ReceiverList* list = nullptr)
        : m_windowName(std::move(windowName)), m_inWindow(inWindow), m_direction(direction),
          m_windowTimeUs(windowTimeUs), m_list(list)
    {
        link();
    }
    ~CMsgUMSPositionWindowReached() override;

    const std::string& getWindowName() const { return m_windowName; }
    bool getInWindow() const { return m_inWindow; }
    std::int32_t getDirection() const { return m_direction; }
    std::int32_t getWindowTimeUs() const { return m_windowTimeUs; }
    // The window's list the drive passes back; null in a message made by the factory.
    CWindow2ReceiverList* getReceiverList() const { return m_list; }
    void serialize(SERI::ISerContext& context) override;

    // Hands the message to the receiver; a delay of more than 10 ms since the dispatch is
    // traced (Info on "UMSI").
    void dispatchTo(MSGI::IMsgReceiver& receiver) const override;
    // Through the window registry: only to the receivers of the message's window.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    // The sent line, then (at level 4 on the class channel's trace) the pending messages.
    void traceSent(const char* senderName) override;

    // "Pending Messages: ", then one line per message of the class pool in use: " - Msg ",
    // its serial number, " WindowName: ", " Dir: ", " In: ". At the channel's current level.
    static void tracePendingMessages(TCSI::CTraceChannel& channel);

private:
    // Every message of the class from construction to destruction, in construction order, so
    // that the pending list reads only whole messages.
    void link();

    CMsgUMSPositionWindowReached* m_previous = nullptr;
    CMsgUMSPositionWindowReached* m_next = nullptr;
    std::string m_windowName;
    bool m_inWindow = false;
    std::int32_t m_direction = 0;
    std::int32_t m_windowTimeUs = 0;
    CWindow2ReceiverList* m_list = nullptr;
};

// The base of every watcher of main-shaft windows.
class CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver
    : public MSGI::TMsgReceiver<CMsgUMSPositionWindowReached>,
      public CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeSender {
public:
    // Leaves every window.
    ~CMsgUMSPositionWindowReachedReceiver() override;
    void leave() override;

    // Watches the window; a minimum time other than 0 is asked of the drive as well.
    void registerWindow(const std::string& windowName, std::uint32_t minTimeUs);
    void setMinWindowTime(const std::string& windowName, std::uint32_t minTimeUs);
    // Stops watching the window; the empty name leaves every window.
    void unregisterWindow(const std::string& windowName);
};

}  // namespace UMSI

// The registry of main-shaft windows: per window name the receivers that watch it, kept in a
// CWindow2ReceiverList together with the window's last notified state. The first receiver of
// a window tells the drive to report it (CMsgUMSPositionRegisterWindow, "Add" true), the last
// one to leave tells it to stop; a further receiver gets the window's last state at once.
// Every list lives until the end of the process, so a window's state outlasts its receivers.
// The maps and lists are guarded by the lock of the CMsgUMSPositionWindowReached channel;
// registrations and replays are sent under it, in the order of the changes.
//
// A delivery that finds more notifications in use than window receivers traces the backlog
// (an Error on "UMSI", the channel then at level 2, and the pending messages) once until it
// has cleared, and goes on delivering.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "messaging/MSGI/IMsgReceiverList.h"

namespace UMSI {

class CWindow2ReceiverList : public CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender {
public:
    explicit CWindow2ReceiverList(std::string windowName) : m_windowName(std::move(windowName)) {}

    const std::string& getWindowName() const { return m_windowName; }
    MSGI::IMsgReceiverList& getReceivers() { return m_receivers; }
    bool isStateValid() const { return m_stateValid; }
    bool getInWindow() const { return m_inWindow; }
    std::int32_t getDirection() const { return m_direction; }
    std::int32_t getWindowTimeUs() const { return m_windowTimeUs; }
    void keepState(const CMsgUMSPositionWindowReached& message);

private:
    std::string m_windowName;
    MSGI::IMsgReceiverList m_receivers;
    bool m_stateValid = false;
    bool m_inWindow = false;
    std::int32_t m_direction = 0;
    std::int32_t m_windowTimeUs = 0;
};

class CWindowManager : public CMsgUMSPositionRegisterWindow::CMsgUMSPositionRegisterWindowSender {
public:
    // Watches the window; a second receiver gets the window's last state at once.
    static void addReceiver(const std::string& windowName, MSGI::IMsgReceiver& receiver);
    // Stops watching it; the empty name leaves every window.
    static void removeReceiver(const std::string& windowName, MSGI::IMsgReceiver& receiver);
    // The delivery of a notification (under the channel's lock): to the receivers of its
    // window, or only to the addressee; false for a window that was never watched.
    static bool deliver(const CMsgUMSPositionWindowReached& message, MSGI::IMsgReceiver* addressee);

private:
    static CWindowManager& instance();
    // The registry, or null before its first use.
    static CWindowManager* existing();

    // Under the channel lock.
    void checkBacklog(const CWindow2ReceiverList& list);

    std::map<std::string, std::unique_ptr<CWindow2ReceiverList>> m_lists;
    bool m_backlogReported = false;
};

}  // namespace UMSI

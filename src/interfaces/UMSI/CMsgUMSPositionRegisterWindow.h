// The window registry's notice to the main drive that a window is watched ("Add" true: report
// its edges, passing the window's receiver list back in every notification) or no longer
// watched ("Add" false). The list is not serialised; a message made by the factory has none.
// The registry sends it under the lock of the notifications' channel, so a direct handler of
// it must not send window notifications (it would take the two locks the other way round).
#pragma once

#include <string>

#include "messaging/MSGI/MessageClass.h"

namespace UMSI {

class CWindow2ReceiverList;

class CMsgUMSPositionRegisterWindow : public MSGI::TMessage<CMsgUMSPositionRegisterWindow> {
    QEL_MESSAGE(CMsgUMSPositionRegisterWindow);

    CMsgUMSPositionRegisterWindow() = default;
    CMsgUMSPositionRegisterWindow(std::string windowName, bool add, CWindow2ReceiverList* list)
        : m_windowName(std::move(windowName)), m_add(add), m_list(list)
    {
    }

    const std::string& getWindowName() const { return m_windowName; }
    bool getAdd() const { return m_add; }
    CWindow2ReceiverList* getReceiverList() const { return m_list; }
    void serialize(SERI::ISerContext& context) override;

private:
    std::string m_windowName;
    bool m_add = false;
    CWindow2ReceiverList* m_list = nullptr;
};

}  // namespace UMSI

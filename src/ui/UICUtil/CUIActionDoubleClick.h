// Tells a single press from a double press: a second execution within 350 ms runs the double
// action (never the single one); a lone execution runs the single action when its 350 ms have
// passed. Either action may be missing. The window is timed by a one-shot message timer on the
// constructing (UI) thread.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UICI/IUIAction.h"

namespace UICUtil {

class CUIActionDoubleClick : public UICI::IUIAction, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kWindowMs = 350;

    CUIActionDoubleClick(UIF::IUIFActionCB* singleAction, UIF::IUIFActionCB* doubleAction);
    ~CUIActionDoubleClick() override;

    using IUIAction::execute;
    void execute(float value) override;
    // The window ended without a second press.
    void receive(const MSGI::CMsgTimer& tick) override;

    bool isPending() const { return m_pending; }

private:
    MMU::CRcPtr<UIF::IUIFActionCB> m_singleAction;
    MMU::CRcPtr<UIF::IUIFActionCB> m_doubleAction;
    bool m_pending = false;
};

}  // namespace UICUtil

// An action that stops the sewing run control before it runs another: while the main drive
// holds the safety circuit (the last CMsgUSSSet said Activate), it asks for function 34 (stop
// the run control) and looks again every 100 ms, at most 15 times; once the circuit is free it
// runs the wrapped action (value 0), after 1,500 ms without that it drops the action with a
// Warning. The waiting is a message timer, so the window thread goes on serving meanwhile; a run
// asked for while one waits is the same run. With the circuit free the action runs at once.
// Window thread.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UICI/IUIAction.h"

namespace UICZorva {

class CUIActionStopUSC : public UICI::IUIAction,
                         public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender,
                         public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::int32_t kStopRunControl = 34;
    static constexpr std::uint32_t kLookMs = 100;
    static constexpr std::int32_t kLooks = 15;

    // The action may be null; it is held until the stop action goes.
    explicit CUIActionStopUSC(UICI::IUIAction* action);
    ~CUIActionStopUSC() override;

    using IUIAction::execute;
    void execute(float value) override;
    void receive(const MSGI::CMsgTimer& tick) override;

    bool isWaiting() const { return m_looks >= 0; }

private:
    void runWrapped();

    MMU::CRcPtr<UICI::IUIAction> m_action;
    // The looks so far while waiting, -1 while not.
    std::int32_t m_looks = -1;
};

}  // namespace UICZorva

// The key that still works while the machine is locked (virtual function 41, the only one that
// passes the lock): on the locked screen it opens the machine-state pages of the system-mode
// window, whose SEW and SRC keys leave the lock for Sewing or Service and whose ESC goes back to
// the locked screen. In any other sub-mode it does nothing. Window thread.
#pragma once

#include <cstdint>

#include "ui/UICI/IUIAction.h"

namespace UICUtil {
class IUIWinSystemMode;
}

namespace UICZorva {

class CUIActionLockedKey : public UICI::IUIAction {
public:
    static constexpr std::int32_t kFunction = 41;
    static constexpr std::int32_t kMachineLocked = 158;

    explicit CUIActionLockedKey(UICUtil::IUIWinSystemMode& systemMode) : m_systemMode(systemMode) {}

    using IUIAction::execute;
    void execute(float value) override;

private:
    UICUtil::IUIWinSystemMode& m_systemMode;
};

}  // namespace UICZorva

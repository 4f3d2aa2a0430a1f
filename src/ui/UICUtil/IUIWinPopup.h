// The logic half of a popup: a window that its own action toggles (a button executes the
// popup) and that may be barred while the main drive runs: such a popup closes when the drive
// starts (CMsgUSSSet with Activate true) and does not open until it stops. It has a parameter
// set of its own. The owner holds the popup's first reference and gives it up with hide. The
// main UI derives the look (createContent); the clock popup is one. Window thread.
#pragma once

#include <cstdint>
#include <memory>

#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIWinAdapter.h"

class PegThing;

namespace UICUtil {

class IUIWinPopup : public UICI::IUIWinAdapter, public UICI::IUIAction, public USSI::CMsgUSSSet::CMsgUSSSetReceiver {
public:
    // Made with one reference, the owner's.
    explicit IUIWinPopup(bool allowedWhileDriveRuns);
    ~IUIWinPopup() override;

    // Nothing when shown or barred; else a key click and the content shown modeless.
    virtual void show(PegThing* window);
    void close() override;
    // From the popup's own parameter set.
    UIF::CUIFValueModel* getParameterCB(std::int32_t id) override;
    virtual PegThing* createContent() = 0;

    using IUIAction::execute;
    // Toggles the popup on the current window; the value is ignored.
    void execute(float value) override;

    bool isShowAllowed() const { return m_allowedWhileDriveRuns || !m_driveRunning; }
    bool isShown() const { return m_shown; }
    // Closes the popup and gives up the owner's reference.
    void hide();

    void receive(const USSI::CMsgUSSSet& message) override;

private:
    bool m_allowedWhileDriveRuns;
    bool m_shown = false;
    bool m_driveRunning = false;
    UICI::CUIParameters m_parameters;
    PegThing* m_content = nullptr;
};

}  // namespace UICUtil

/*
 * Runs one modeless window for the machine's modes and changes its page through the run-mode and
 * sub-mode models. A mode message for a flagged mode sets both models, stores the sub-mode and
 * opens the window; one for an unflagged mode stores the machine-state page instead and closes it.
 * The stored m_selectedSubMode decides whether close takes the window down or only goes back to
 * the mode's page, so it has to be set before close is called.
 */
#include "ui/UICUtil/IUIWinSystemMode.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIModelObservables.h"
#include "ui/UICUtil/CUIParamTracker.h"
#include "ui/UICUtil/CurrentWindow.h"

namespace UICUtil {

IUIWinSystemMode::CActionShowMachineState::CActionShowMachineState(IUIWinSystemMode* window) : m_window(window)
{
    QEL_ASSERT(window != nullptr);
}

void IUIWinSystemMode::CActionShowMachineState::execute(float)
{
    m_window->showMachineState();
}

IUIWinSystemMode::IUIWinSystemMode()
    : m_runModeModel(new UIF::CUIFDefaultValueModel), m_subModeModel(new UIF::CUIFDefaultValueModel)
{
    m_runModeModel->setMax(float(kRunModes - 1));
    m_subModeModel->setMax(float(kMachineStatePage));
    registerKeyCode(kMachineStateKey, true, false);
}

IUIWinSystemMode::~IUIWinSystemMode()
{
    registerKeyCode(kMachineStateKey, false, false);
    // Without this, close would put a flagged mode's page back and return, leaving the content
    // open.
    m_selectedSubMode = kMachineStatePage;
    close();
}

void IUIWinSystemMode::setRunModeFlag(std::int32_t runMode, bool flag)
{
    if (runMode >= 0 && runMode < kRunModes) m_runModeFlags[std::size_t(runMode)] = flag;
}

void IUIWinSystemMode::setSubModeFlag(std::int32_t subMode, bool flag)
{
    if (subMode >= 0 && subMode < kSubModes) m_subModeFlags[std::size_t(subMode)] = flag;
}

bool IUIWinSystemMode::isFlagged(std::int32_t runMode, std::int32_t subMode) const
{
    // The range test comes before the array access, so a mode outside the arrays counts as not
    // flagged: sub-mode 170 lies past the last index, 169.
    const bool run = runMode >= 0 && runMode < kRunModes && m_runModeFlags[std::size_t(runMode)];
    const bool sub = subMode >= 0 && subMode < kSubModes && m_subModeFlags[std::size_t(subMode)];
    return run || sub;
}

IUIWinSystemMode::CActionShowMachineState* IUIWinSystemMode::getActionShowMachineState()
{
    // The action keeps a plain pointer to this window, so it must not be run once the window is
    // gone.
    if (m_machineStateAction.isNull()) m_machineStateAction = new CActionShowMachineState(this);
    return m_machineStateAction.get();
}

CUIActionSaveRestoreParams* IUIWinSystemMode::getActionSaveRestoreParams()
{
    if (m_saveRestoreParams == nullptr) m_saveRestoreParams = std::make_unique<CUIActionSaveRestoreParams>(getParameters());
    return m_saveRestoreParams.get();
}

CUIParamTracker* IUIWinSystemMode::getParamTracker()
{
    if (m_paramTracker.isNull()) m_paramTracker = new CUIParamTracker;
    return m_paramTracker.get();
}

CUIModelObservables* IUIWinSystemMode::createModelObservables()
{
    return new CUIModelObservables;
}

CUIActionInvokeSYMModeFactory::CUIActionInvokeSYMMode* IUIWinSystemMode::createInvokeSYMModeAction(std::int32_t runMode,
                                                                                                 std::int32_t subMode)
{
    return CUIActionInvokeSYMModeFactory::createChangeSystemMode(runMode, subMode);
}

void IUIWinSystemMode::showMachineState()
{
    if (m_shown && m_selectedSubMode == kMachineStatePage) {
        close();
        return;
    }
    // With the window open for a flagged sub-mode 159, the selected sub-mode stays 159: the model
    // goes to 170, show returns at once, and a later close sets the model back to 159.
    m_subModeModel->setValue(float(kMachineStatePage));
    show(currentWindow());
}

void IUIWinSystemMode::show(PegThing* window)
{
    if (m_shown) return;
    m_content = showModeless(createContent(), window);
    // Null content leaves the window marked as not shown, so a later show tries again.
    m_shown = m_content != nullptr;
}

void IUIWinSystemMode::close()
{
    if (!m_shown) return;
    if (m_selectedSubMode != kMachineStatePage) {
        m_subModeModel->setValue(float(m_selectedSubMode));
        return;
    }
    m_shown = false;
    closeContent(m_content);
    m_content = nullptr;
}

void IUIWinSystemMode::receive(const MACI::CMsgMACSystemModeChanged& message)
{
    const std::int32_t runMode = message.getRunMode();
    const std::int32_t subMode = message.getSubMode();
    if (isFlagged(runMode, subMode)) {
        m_runModeModel->setValue(float(runMode));
        m_subModeModel->setValue(float(subMode));
        m_selectedSubMode = subMode;
        // If the window is already open this does nothing; the models set above have changed its
        // page.
        show(currentWindow());
        return;
    }
    m_selectedSubMode = kMachineStatePage;
    close();
}

void IUIWinSystemMode::receive(const KICI::CMsgKICKeyStateChanged& message)
{
    // Only the press counts, as toggling on the release too would undo it.
    if (message.getKeyPressed() && message.getKeyCode() == kMachineStateKey) showMachineState();
}

void IUIWinSystemMode::receive(const WFCI::CMsgWFCNewFootControlPedalPressed& message)
{
    // The selected sub-mode becomes 159 only through a flagged mode message, so presses in an
    // unflagged pairing mode are ignored.
    if (m_selectedSubMode != kPairingSubMode) return;
    WFCI::CMsgWFCAcceptNewFootControl::CMsgWFCAcceptNewFootControlSender::send(message.getID(), true);
}

void IUIWinSystemMode::receive(const WFCI::CMsgWFCNewFootControlDetected& message)
{
    m_detectedFootControlId = message.getID();
}

}  // namespace UICUtil

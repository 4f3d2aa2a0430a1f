/*
 * Toggles one modeless window, with m_shown as the state that show, close and execute share. Drive
 * messages keep m_driveRunning current, and show reads it through isShowAllowed before it opens
 * anything.
 */
#include "ui/UICUtil/IUIWinPopup.h"

#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UICUtil/CurrentWindow.h"

namespace UICUtil {

IUIWinPopup::IUIWinPopup(bool allowedWhileDriveRuns) : m_allowedWhileDriveRuns(allowedWhileDriveRuns)
{
    // This is the reference that hide gives back, so the owner must not touch the popup after
    // hide.
    addRef();
}

IUIWinPopup::~IUIWinPopup()
{
    close();
}

void IUIWinPopup::show(PegThing* window)
{
    if (m_shown || !isShowAllowed()) return;
    // The key click.
    CUIAudioOutputDevice::playSoundForEvent(0);
    m_content = showModeless(createContent(), window);
    m_shown = m_content != nullptr;
}

void IUIWinPopup::close()
{
    if (!m_shown) return;
    // Cleared before closeContent, so a close reached from inside that call returns at the guard.
    m_shown = false;
    closeContent(m_content);
    m_content = nullptr;
}

UIF::CUIFValueModel* IUIWinPopup::getParameterCB(std::int32_t id)
{
    return m_parameters.getParamAdapter(id);
}

void IUIWinPopup::execute(float)
{
    if (m_shown) {
        close();
    } else {
        show(currentWindow());
    }
}

void IUIWinPopup::hide()
{
    close();
    release();
}

void IUIWinPopup::receive(const USSI::CMsgUSSSet& message)
{
    m_driveRunning = message.getActivate();
    if (m_driveRunning && !m_allowedWhileDriveRuns) close();
}

}  // namespace UICUtil

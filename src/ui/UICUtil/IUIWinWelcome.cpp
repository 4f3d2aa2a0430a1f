/*
 * Keeps the welcome screen's status and text and notifies the models bound to them. The status
 * model stores no value but asks the window on each read, and setStatusText can change the status
 * as well as the text.
 */
#include "ui/UICUtil/IUIWinWelcome.h"

#include <cstring>

#include "framework/TCSI/Assertion.h"

namespace UICUtil {

IUIWinWelcome::CModelAppStatus::CModelAppStatus(IUIWinWelcome* welcome) : m_welcome(welcome)
{
    QEL_ASSERT(welcome != nullptr);
}

float IUIWinWelcome::CModelAppStatus::getValue()
{
    return float(m_welcome->getAppStatus());
}

IUIWinWelcome::IUIWinWelcome()
    : m_enterInitialMode(new CUIActionEnterInitialMode),
      m_statusModel(new CModelAppStatus(this)),
      m_statusTextModel(new UIF::CUIFSimpleTextPresentationModel(m_statusText.data(), false))
{
}

IUIWinWelcome::~IUIWinWelcome() = default;

void IUIWinWelcome::setAppStatus(std::int32_t status)
{
    if (status == m_status) return;
    if (m_status == kDebugStatus && (status == 0 || status == 1)) return;
    m_status = status;
    m_statusModel->notifyAll();
}

void IUIWinWelcome::setStatusText(const char* text)
{
    if (text != nullptr) {
        // At most 99 characters are copied, so the terminator lands at index 99 at the latest, the
        // last of the array's 100.
        const std::size_t length = strnlen(text, kMaxStatusText);
        std::memcpy(m_statusText.data(), text, length);
        m_statusText[length] = '\0';
        if (std::strcmp(text, "DEBUG") == 0) setAppStatus(kDebugStatus);
    }
    m_statusTextModel->notifyAll();
}

}  // namespace UICUtil

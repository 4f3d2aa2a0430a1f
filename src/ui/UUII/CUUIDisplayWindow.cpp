/*
 * Resolves the UI manager anew on each call, so without a given one the answers change as managers
 * come and go.
 */
#include "ui/UUII/CUUIDisplayWindow.h"

#include "ui/UUII/CUUIWinThread.h"
#include "ui/UUII/IUUIMGR.h"

namespace UUII {

IUUIMGR* CUUIDisplayWindow::manager() const
{
    return m_ui != nullptr ? m_ui : IUUIMGR::getThreadOwner();
}

bool CUUIDisplayWindow::isOpen() const
{
    return manager() != nullptr;
}

bool CUUIDisplayWindow::post(std::function<void()> work)
{
    // Looks the thread up without making one; the answer is false without a manager or thread, or
    // when the work cannot be queued.
    CUUIWinThread* window = manager() != nullptr ? CUUIWinThread::findInstance() : nullptr;
    return window != nullptr && window->post(std::move(work));
}

PegThing* CUUIDisplayWindow::getDisplayThing()
{
    IUUIMGR* ui = manager();
    IUUIWindowManager* windows = ui != nullptr ? ui->getWindowManager() : nullptr;
    return windows != nullptr ? windows->getDisplayThing() : nullptr;
}

CUUIDisplayWindow& CUUIDisplayWindow::ofThreadOwner()
{
    static CUUIDisplayWindow display;
    return display;
}

}  // namespace UUII

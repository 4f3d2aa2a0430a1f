/*
 * Keeps one widget tree from showOn to close and moves its root into and out of the window as the
 * application status changes. showOn attaches to the status model and then applies the current
 * status itself; close detaches before it releases the tree, and the destructor runs close.
 */
#include "ui/UICZorva/CUIWinWelcome.h"

#include "ui/UICZorva/screens/MainWindowScreens.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva {

CUIWinWelcome::CUIWinWelcome() : m_content(screens::welcomeScreen()) {}

CUIWinWelcome::~CUIWinWelcome()
{
    close();
}

bool CUIWinWelcome::isInWindow() const
{
    return m_content.getRoot() != nullptr && m_content.getRoot()->Parent() != nullptr;
}

void CUIWinWelcome::onModelChanged()
{
    UIF::CUIFWidget* root = m_content.getRoot();
    if (root == nullptr || m_window == nullptr) return;
    const std::int32_t status = getAppStatus();
    const bool wanted = status == 1 || status == kDebugStatus;
    if (wanted && root->Parent() == nullptr) {
        m_window->Add(root);
    } else if (!wanted && root->Parent() != nullptr) {
        // The tree stays with m_content, so a later status 1 adds the same root again.
        m_window->Remove(root);
    }
}

void CUIWinWelcome::showOn(PegThing* window)
{
    if (isShown() || window == nullptr) return;
    if (!m_content.build(window, this)) return;
    m_window = window;
    getModelAppStatus()->attach(this);
    onModelChanged();
}

void CUIWinWelcome::close()
{
    if (!isShown()) return;
    getModelAppStatus()->detach(this);
    m_window = nullptr;
    m_content.release();
}

}  // namespace UICZorva

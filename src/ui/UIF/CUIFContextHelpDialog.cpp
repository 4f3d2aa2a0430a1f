/*
 * Keeps one open help dialog in a static pointer and the topic of the last tap beside it. show
 * registers the dialog and, unlike showIn of the base class, hides nothing; a tap then searches
 * the screen below, hides it and hands the page to the window. The registration ends in Remove or
 * in the destructor, whichever comes first.
 */
#include "ui/UIF/CUIFContextHelpDialog.h"

#include <string>

#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

namespace {

// Window thread only.
CUIFContextHelpDialog* s_open = nullptr;
std::string s_topic;

PegThing* rootOf(IUIFWinContextHelp* window)
{
    QEL_ASSERT(window != nullptr);
    return window->getRootThing();
}

}  // namespace

// rootOf checks the window before the base class uses its root, because m_window is set after the
// base.
CUIFContextHelpDialog::CUIFContextHelpDialog(IUIFWinContextHelp* window) : CUIFDialog(rootOf(window)), m_window(window)
{
}

CUIFContextHelpDialog::~CUIFContextHelpDialog()
{
    if (s_open == this) s_open = nullptr;
}

bool CUIFContextHelpDialog::show(PegThing* parent)
{
    if (s_open != nullptr) {
        closeOpen();
        // The object is gone after this, so a caller must not touch it once show has answered
        // false.
        delete this;
        return false;
    }
    QEL_ASSERT(parent != nullptr);
    s_open = this;
    setModal(false);
    parent->Center(this);
    parent->Add(this, true);
    return true;
}

bool CUIFContextHelpDialog::execute(PegThing* parent)
{
    if (!show(parent)) return false;
    setModal(true);
    Execute();
    return true;
}

void CUIFContextHelpDialog::closeOpen()
{
    if (s_open == nullptr) return;
    if (PegThing* root = s_open->m_window->getRootThing(); root != nullptr && root->Parent() == s_open) s_open->Destroy(root);
}

CUIFContextHelpDialog* CUIFContextHelpDialog::getOpen()
{
    return s_open;
}

const std::string& CUIFContextHelpDialog::getTopic()
{
    return s_topic;
}

int CUIFContextHelpDialog::Message(const PegMessage& mesg)
{
    if (mesg.wType != PM_LBUTTONDOWN) return CUIFDialog::Message(mesg);
    onTap(mesg.Point);
    return 0;
}

void CUIFContextHelpDialog::onTap(PegPoint point)
{
    CUIFWidget::notifyPressObservers(nullptr);
    s_topic.clear();
    PegThing* parent = Parent();
    // Goes down without backtracking: the first child containing the point is entered and its
    // siblings are dropped. A deeper topic overwrites an outer one, so a button without a topic
    // keeps its panel's.
    for (PegThing* child = parent != nullptr ? parent->First() : nullptr; child != nullptr;) {
        if (child == this || !child->mClip.Contains(point)) {
            child = child->Next();
            continue;
        }
        if (CUIFWidget::isWidget(child)) {
            if (const char* topic = static_cast<CUIFWidget*>(child)->getHelpTopic()) s_topic = topic;
        }
        child = child->First();
    }
    if (PegThing* below = Next()) below->Message(PegMessage(PM_HIDE, below));
    m_window->setTopic(s_topic.empty() ? kNoTopicPage : s_topic.c_str());
}

void CUIFContextHelpDialog::Draw()
{
    BeginDraw();
    if (StatusIs(PSF_VISIBLE)) {
        if (PegThing* root = m_window->getRootThing(); root != nullptr && root->Parent() == this) root->Draw();
    }
    EndDraw();
}

PegThing* CUIFContextHelpDialog::Remove(PegThing* what, bool draw)
{
    // Worked out first: the base call clears the content pointer and may destroy this dialog, so
    // no member is read after it.
    const bool root = what != nullptr && what == getContent();
    PegThing* removed = CUIFDialog::Remove(what, draw);
    if (root && s_open == this) s_open = nullptr;
    return removed;
}

}  // namespace UIF

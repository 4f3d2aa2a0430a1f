#include "ui/UICZorva/CUIActionContextHelp.h"

#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/MainWindowScreens.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFContextHelpDialog.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva {

namespace {

// The help-mode overlay's pointer-down: to the dialog, which takes the topic under the point.
class CPassTapToDialog : public UIF::IUIFActionPosCB {
public:
    explicit CPassTapToDialog(PegThing* root) : m_root(root) {}
    void onPointer(PegThing*, const UIF::CUIFPointerEvent& event) override
    {
        PegThing* dialog = m_root->Parent();
        if (dialog == nullptr) return;
        PegMessage down(PM_LBUTTONDOWN, dialog);
        down.Point = PegPoint{static_cast<std::int16_t>(event.x), static_cast<std::int16_t>(event.y)};
        down.lData = 1;
        dialog->Message(down);
    }

private:
    PegThing* m_root;
};

}  // namespace

void CUIActionContextHelp::execute(float)
{
    PegThing* display = UICUtil::currentWindow();
    if (display == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUIActionContextHelp: no display to show the help on");
        return;
    }
    auto* window = new CWinContextHelp;
    if (window->getRootThing() == nullptr) {
        delete window;
        return;
    }
    // A second showing closes the open help and deletes this dialog with its window.
    (new UIF::CUIFContextHelpDialog(window))->show(display);
}

CUIActionContextHelp::CWinContextHelp::CWinContextHelp()
{
    const screens::CBuiltScreen built = screens::buildTree(screens::contextHelpScreen(), this);
    m_rootPanel = built.root;
    if (UIF::CUIFWidget* overlay = built.find("helpMode")) overlay->addPosAction(new CPassTapToDialog(m_rootPanel));
}

// The root belongs to the dialog (or to the kit's list of destroyed things once it left it).
CUIActionContextHelp::CWinContextHelp::~CWinContextHelp() = default;

PegThing* CUIActionContextHelp::CWinContextHelp::getRootThing()
{
    return m_rootPanel;
}

void CUIActionContextHelp::CWinContextHelp::close()
{
    if (m_rootPanel != nullptr) m_rootPanel->closeLater();
}

}  // namespace UICZorva

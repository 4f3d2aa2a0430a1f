#include "ui/UICZorva/screens/PlainPage.h"

#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFFontProvider.h"
#include "ui/UUII/IUUIWindowManager.h"

namespace UICZorva {

namespace {

constexpr int kPlainPageNameFont = 4;

}  // namespace

CPlainPage::~CPlainPage()
{
    close();
}

bool CPlainPage::build(PegThing* display, bool redrawWhenShown)
{
    if (m_root != nullptr) {
        if (redrawWhenShown) m_root->Invalidate();
        return false;
    }
    if (display == nullptr) return false;
    m_root = new UIF::CUIFPanel(0, 0, UUII::IUUIWindowManager::displayWidth.load(),
                                UUII::IUUIWindowManager::displayHeight.load(), 0, 0);
    auto* look = new UIF::CUIFVisualAspect(0);
    look->fillColor().setRGBValue(m_colour);
    look->frameColor().setRGBValue(m_colour);
    look->frameStyle() = 1;
    UIF::CUIFTextDescriptor* label = look->labelText();
    label->setText(new UIF::CUIFSimpleTextProvider(m_name, false));
    label->textColor().setRGBValue(0xFFFFFF);
    label->font() = UIF::IUIFFontProvider::getFont(kPlainPageNameFont);
    label->getAlignment().set(1, 0, 1, 0, false);
    m_root->setAspect(look);
    display->Add(m_root);
    return true;
}

void CPlainPage::close()
{
    if (m_root == nullptr) return;
    UIF::CUIFPanel* root = m_root;
    m_root = nullptr;
    root->Destroy(root);
}

}  // namespace UICZorva

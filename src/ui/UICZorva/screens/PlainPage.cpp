#include "ui/UICZorva/screens/PlainPage.h"

#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFFontProvider.h"
#include "ui/UUII/IUUIWindowManager.h"

namespace UICZorva {

namespace {

constexpr int kPlainPageNameFont = 4;

// The pages lie in one layer at the bottom of the display thing, so that a page never covers
// the dialogs and boxes shown over the display (also those opened before it); within the
// layer the page built last is on top. The layer goes with its last page.
struct CPlainPageLayer {
    UIF::CUIFPanel* panel = nullptr;
};

CPlainPageLayer& plainPageLayer()
{
    static CPlainPageLayer layer;
    return layer;
}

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
    addToPageLayer(display, m_root);
    return true;
}

void addToPageLayer(PegThing* display, PegThing* page)
{
    CPlainPageLayer& layer = plainPageLayer();
    if (layer.panel == nullptr || layer.panel->Parent() != display) {
        layer.panel = new UIF::CUIFPanel(0, 0, UUII::IUUIWindowManager::displayWidth.load(),
                                         UUII::IUUIWindowManager::displayHeight.load(), 0, 0);
        display->AddToEnd(layer.panel);
    }
    layer.panel->Add(page);
}

void dropEmptyPageLayer(PegThing* parent)
{
    CPlainPageLayer& layer = plainPageLayer();
    if (layer.panel != nullptr && parent == layer.panel && layer.panel->First() == nullptr) {
        layer.panel->Destroy(layer.panel);
        layer.panel = nullptr;
    }
}

void CPlainPage::close()
{
    if (m_root == nullptr) return;
    UIF::CUIFPanel* root = m_root;
    m_root = nullptr;
    PegThing* parent = root->Parent();
    root->Destroy(root);
    dropEmptyPageLayer(parent);
}

}  // namespace UICZorva

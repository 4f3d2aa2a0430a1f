#include "ui/UICZorva/CUIWinClock.h"

#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFFontProvider.h"

namespace UICZorva {

PegThing* CUIWinClock::createContent()
{
    auto* panel = new UIF::CUIFPanel(0, 0, 800, 480, 0, 0);
    panel->setStyleName("_wallpaper");
    auto* look = new UIF::CUIFVisualAspect(0);
    look->frameStyle() = 1;
    look->fillColor().setRGB(255, 255, 0);
    UIF::CUIFTextDescriptor* label = look->labelText();
    label->setText(new UIF::CUIFSimpleTextProvider("Depricated", false));
    label->textColor().setRGBValue(0x000000);
    label->font() = UIF::IUIFFontProvider::getFont(4);
    label->getAlignment().set(1, 0, 1, 0, false);
    panel->setAspect(look);
    return panel;
}

}  // namespace UICZorva

#include "ui/UICZorva/CUIWinSystemMode.h"

#include <cstring>

#include "framework/MMU/CRcPtr.h"
#include "platform/peg/PegFont.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"

namespace UICZorva {

namespace {

// The title of the page the sub-mode model names.
class CPageTitle : public UIF::CUIFPresentationModel, public UIF::CUIFModelCB {
public:
    explicit CPageTitle(UIF::CUIFValueModel* subMode)
        : m_subMode(subMode), m_text(new UIF::CUIFSimpleTextProvider(m_title, false))
    {
        m_subMode->attach(this);
        update();
    }
    ~CPageTitle() override { m_subMode->detach(this); }

    UIF::IUIFTextProvider* getValueTextProvider() override { return m_text.get(); }
    void onModelChanged() override
    {
        update();
        notifyAll();
    }

private:
    void update()
    {
        const bool machineState = m_subMode->getValue() == float(UICUtil::IUIWinSystemMode::kMachineStatePage);
        std::strcpy(m_title, machineState ? "Machine state" : "System mode");
    }

    MMU::CRcPtr<UIF::CUIFValueModel> m_subMode;
    char m_title[16] = {};
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_text;
};

}  // namespace

PegThing* CUIWinSystemMode::createContent()
{
    auto* screen = new UIF::CUIFPanel(0, 0, 480, 272, new CPageTitle(getModelSubMode()), 0, 0);
    auto* aspect = new UIF::CUIFVisualAspect(0);
    aspect->fillColor().setRGBValue(kColor);
    aspect->frameColor().setRGBValue(kColor);
    aspect->frameStyle() = 0;
    aspect->valueText()->textColor().setRGBValue(0xFFFFFF);
    aspect->valueText()->font() = &PegFont16;
    screen->setAspect(aspect);
    return screen;
}

}  // namespace UICZorva

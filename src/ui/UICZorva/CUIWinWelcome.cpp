#include "ui/UICZorva/CUIWinWelcome.h"

#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFFontProvider.h"
#include "ui/UUII/IUUIWindowManager.h"

namespace UICZorva {

namespace {

constexpr int kWelcomeFont = 5;

// A card over the whole deck; with a colour a filled page whose text is white in the middle.
UIF::CUIFPanel* welcomeCard(int width, int height, std::int64_t colour = -1, UIF::CUIFPresentationModel* model = nullptr,
                            const char* label = nullptr)
{
    auto* card = model != nullptr ? new UIF::CUIFPanel(0, 0, width, height, model, 0, 0) : new UIF::CUIFPanel(0, 0, width, height, 0, 0);
    if (colour < 0) return card;
    auto* look = new UIF::CUIFVisualAspect(0);
    look->fillColor().setRGBValue(std::uint32_t(colour));
    look->frameColor().setRGBValue(std::uint32_t(colour));
    look->frameStyle() = 1;
    UIF::CUIFTextDescriptor* text = label != nullptr ? look->labelText() : look->valueText();
    if (label != nullptr) text->setText(new UIF::CUIFSimpleTextProvider(label, false));
    text->textColor().setRGBValue(label != nullptr ? 0x000000 : 0xFFFFFF);
    text->font() = UIF::IUIFFontProvider::getFont(kWelcomeFont);
    text->getAlignment().set(1, 0, 1, 0, false);
    card->setAspect(look);
    return card;
}

}  // namespace

CUIWinWelcome::~CUIWinWelcome()
{
    close();
}

bool CUIWinWelcome::isInWindow() const
{
    return m_root != nullptr && m_root->Parent() != nullptr;
}

void CUIWinWelcome::onModelChanged()
{
    if (m_root == nullptr || m_window == nullptr) return;
    const std::int32_t status = getAppStatus();
    const bool wanted = status == 1 || status == kDebugStatus;
    if (wanted && m_root->Parent() == nullptr) {
        m_window->Add(m_root);
    } else if (!wanted && m_root->Parent() != nullptr) {
        m_window->Remove(m_root);
    }
}

void CUIWinWelcome::showOn(PegThing* window)
{
    if (m_root != nullptr || window == nullptr) return;
    const int width = UUII::IUUIWindowManager::displayWidth.load();
    const int height = UUII::IUUIWindowManager::displayHeight.load();
    m_root = new UIF::CUIFCardDeck(0, 0, width, height, getModelAppStatus(), 0, 0);
    m_root->addCard(welcomeCard(width, height));
    m_root->addCard(welcomeCard(width, height, kColor, getModelStatusText()));
    m_root->addCard(welcomeCard(width, height));
    m_root->addCard(welcomeCard(width, height));
    m_root->addCard(welcomeCard(width, height, kDebugColor, nullptr, "Confirm Debug Mode!"));
    m_root->centerIn(window);
    m_window = window;
    getModelAppStatus()->attach(this);
    onModelChanged();
}

void CUIWinWelcome::close()
{
    if (m_root == nullptr) return;
    getModelAppStatus()->detach(this);
    UIF::CUIFCardDeck* root = m_root;
    m_root = nullptr;
    m_window = nullptr;
    root->Destroy(root);
}

}  // namespace UICZorva

// One screen with every kind of widget in its states, drawn headless and compared with a golden
// dump: panels with frames and wrapped text, action buttons normal, selected, active, disabled
// and pressed, value buttons with their numbers, a list with its page text and scroll buttons,
// a card deck, bar graphs wide, tall, square and with a band, a popup panel over the screen,
// and a panel half-way through a slide.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFBarGraph.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFFader.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPopupPanel.h"
#include "ui/UIF/CUIFValueButton.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using namespace UIF;

namespace {

class WidgetGalleryTest : public WidgetTest {
protected:
    // An aspect with a label text in the colour and font.
    static CUIFVisualAspect* labelled(std::int32_t index, std::int64_t fill, std::int64_t frame, std::int32_t style,
                                      const char* text, COLORVAL colour = PegRGB(0, 0, 0), const PegFont* font = &PegFont13)
    {
        CUIFVisualAspect* a = aspect(index, fill, frame, style);
        if (text) {
            a->labelText()->setText(new CUIFSimpleTextProvider(text, false));
            a->labelText()->textColor().setRGBValue(colour);
            a->labelText()->font() = font;
        }
        return a;
    }
    // The look of the gallery's buttons: normal, selected, active and pressed aspects.
    static void dress(CUIFWidget* w, const char* text)
    {
        w->setAspect(labelled(0, 0xD8D8D8, 0x000000, 4, text));
        w->setAspect(labelled(2, 0xF0C040, 0x000000, 4, text));
        w->setAspect(labelled(4, 0xE04040, 0x000000, 4, text, PegRGB(255, 255, 255)));
        w->setAspect(labelled(6, -1, 0x000000, 6, text, PegRGB(255, 255, 255)));
    }
    // A value-text aspect for numbers.
    static CUIFVisualAspect* number(std::int64_t fill)
    {
        CUIFVisualAspect* a = aspect(0, fill, 0x000000, 7);
        a->valueText()->textColor().setRGBValue(0x000000);
        a->valueText()->font() = &PegFont16;
        return a;
    }
};

// A list entry: a stored presentation model with a label of its own.
class NamedEntry : public CUIFDefaultPresentationModel {
public:
    explicit NamedEntry(const char* name) : m_name(new CUIFSimpleTextProvider(name, false)) {}
    IUIFTextProvider* getLabelTextProvider() override { return m_name.get(); }

private:
    MMU::CRcPtr<CUIFSimpleTextProvider> m_name;
};

// The list's model: one named entry per value, kept for the model's life.
class EntryModel : public CUIFDefaultValueModel {
public:
    CUIFPresentationModel* getItemModel(float value) override
    {
        static const char* names[] = {"Linen", "Silk", "Denim", "Jersey", "Tulle", "Tweed", "Felt"};
        m_items.emplace_back(new NamedEntry(names[int(value) % 7]));
        return m_items.back().get();
    }

private:
    std::vector<MMU::CRcPtr<CUIFPresentationModel>> m_items;
};

}  // namespace

TEST_F(WidgetGalleryTest, EveryWidgetKindInItsStates)
{
    auto* root = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    root->setAspect(aspect(0, 0xE8ECF0));

    // Panels: a framed group with a wrapped label, an ellipse and cut corners.
    auto* group = new CUIFPanel(4, 4, 150, 60, 0, 0);
    group->setAspect(labelled(0, 0xFFFFFF, 0x4060A0, 3, "A panel holds a longer text that wraps over lines"));
    root->Add(group, false);
    auto* oval = new CUIFPanel(158, 4, 60, 28, 0, 0);
    oval->setAspect(labelled(0, 0x80C0FF, 0x000000, 8, "oval"));
    root->Add(oval, false);
    auto* cut = new CUIFPanel(158, 36, 60, 28, 0, 0);
    cut->setAspect(labelled(0, 0xA0E0A0, 0x206020, 7, "corners"));
    root->Add(cut, false);

    // Action buttons in their states.
    const char* states[] = {"normal", "selected", "active", "disabled", "pressed"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new CUIFActionButton(4 + 58 * i, 70, 54, 30, std::uint16_t(i + 1), 0);
        dress(b, states[i]);
        root->Add(b, false);
        if (i == 1) b->getModel()->setSelected(true);
        if (i == 2) b->getModel()->setActive(true);
        if (i == 3) b->getModel()->setEnabled(false);
        if (i == 4) b->press();
    }

    // Value buttons: minus, the value, plus at its maximum (disabled), a radio row.
    MMU::CRcPtr<CUIFDefaultValueModel> level(new CUIFDefaultValueModel(7));
    level->setMax(10);
    level->setDefault(10);
    auto* minus = new CUIFValueButton(4, 106, 30, 30, level.get(), 0, 0);
    minus->setStep(-1);
    dress(minus, "-");
    auto* shownValue = new CUIFPanel(38, 106, 40, 30, level.get(), 0, 0);
    shownValue->setAspect(number(0xFFFFFF));
    auto* plus = new CUIFValueButton(82, 106, 30, 30, level.get(), 0, 0);
    plus->setWrap(false);
    level->setValue(10);
    dress(plus, "+");
    root->Add(minus, false);
    root->Add(shownValue, false);
    root->Add(plus, false);
    MMU::CRcPtr<CUIFDefaultValueModel> mode(new CUIFDefaultValueModel(1));
    mode->setMax(2);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new CUIFValueButton(120 + 34 * i, 106, 30, 30, mode.get(), 0, 0);
        radio->setFixedValue(float(i));
        dress(radio, i == 0 ? "A" : i == 1 ? "B" : "C");
        root->Add(radio, false);
    }

    // A list of fabrics: four entries, the third selected, its page text and scroll buttons.
    MMU::CRcPtr<EntryModel> fabrics(new EntryModel);
    fabrics->setMax(6);
    fabrics->setValue(2);
    auto* listPanel = new CUIFPanel(300, 4, 176, 132, 0, 0);
    listPanel->setAspect(aspect(0, 0xFFFFFF, 0x808080, 2));
    root->Add(listPanel, false);
    auto* list = new CUIFList(4, 4, 120, 124, fabrics.get(), 0, 0);
    list->setColumns(4);
    for (int i = 0; i < 4; ++i) {
        auto* entry = new CUIFActionButton(0, 30 * i, 116, 28, 0, 0);
        entry->setAspect(labelled(0, 0xF4F4F4, 0xC0C0C0, 2, nullptr));
        entry->setAspect(labelled(2, 0x3070C0, 0x000000, 2, nullptr));
        entry->getAspect(0)->labelText()->textColor().setRGBValue(0x000000);
        entry->getAspect(2)->labelText()->textColor().setRGBValue(0xFFFFFF);
        list->addItem(entry);
    }
    auto* down = new CUIFActionButton(128, 4, 44, 40, 0, 0);
    dress(down, "down");
    auto* up = new CUIFActionButton(128, 48, 44, 40, 0, 0);
    dress(up, "up");
    listPanel->Add(down, false);
    listPanel->Add(up, false);
    list->setScrollDownButton(down);
    list->setScrollUpButton(up);
    auto* page = new CUIFPanel(128, 92, 44, 36, list->getPageTextModel(), 0, 0);
    page->setAspect(number(0xE0E0E0));
    listPanel->Add(list, false);
    listPanel->Add(page, false);

    // A card deck showing its second card.
    MMU::CRcPtr<CUIFDefaultValueModel> pages(new CUIFDefaultValueModel(1));
    pages->setMax(2);
    auto* deck = new CUIFCardDeck(4, 142, 140, 60, pages.get(), 0, 0);
    root->Add(deck, false);
    const char* cards[] = {"card one", "card two", "card three"};
    for (int i = 0; i < 3; ++i) {
        auto* card = new CUIFPanel(0, 0, 140, 60, 0, 0);
        card->setAspect(labelled(0, 0x303848, 0xF0C040, 2, cards[i], PegRGB(255, 255, 255), &PegFont16));
        deck->addCard(card);
    }

    // Bar graphs: wide, wide with a band, tall, square.
    // The bar is green while the value is at its default, blue otherwise (selected).
    const auto bar = [&](int x, int y, int w, int h, float value, bool band) {
        MMU::CRcPtr<CUIFDefaultValueModel> m(new CUIFDefaultValueModel(value));
        m->setMax(100);
        m->setDefault(band ? 50 : value);
        auto* g = new CUIFBarGraph(x, y, w, h, m.get(), 0, 0);
        g->setAspect(aspect(0, 0xFFFFFF, 0x000000, 2));
        g->setAspect(aspect(2, 0x40A040, 0x2060E0, 2));
        g->setDefaultBand(band);
        root->Add(g, false);
    };
    bar(150, 142, 140, 16, 70, false);
    bar(150, 164, 140, 16, 20, true);
    bar(150, 186, 16, 80, 35, false);
    bar(172, 186, 40, 40, 80, false);

    // Text of a value and a label in the large font, right aligned.
    auto* right = new CUIFPanel(4, 208, 140, 60, 0, 0);
    CUIFVisualAspect* r = labelled(0, 0xFFF8E0, 0xC0A060, 1, "right\naligned", PegRGB(120, 60, 0), &PegFont16);
    r->labelText()->getAlignment().set(2, 4, 2, 2, true);
    right->setAspect(r);
    root->Add(right, false);

    // A popup panel over the screen, and a panel half-way through a slide-in.
    auto* popup = keep(new CUIFPopupPanel(300, 150, 176, 60, 0, 0));
    popup->setAspect(labelled(0, 0xFFFFE0, 0x000000, 7, "a popup panel", PegRGB(0, 0, 0), &PegFont16));
    root->Add(popup, false);
    auto* sliding = new CUIFPanel(300, 220, 176, 48, 0, 0);
    sliding->setAspect(labelled(0, 0xC06080, 0x000000, 2, "sliding in", PegRGB(255, 255, 255)));
    root->Add(sliding, false);
    MMU::CRcPtr<CUIFFader> fader(new CUIFFader(sliding, 0, 100, 0, 0, 400, nullptr, 0));
    fader->execute(nullptr);
    settle();
    ticks(4);

    redraw();
    EXPECT_TRUE(matchesGolden("widget-gallery", presentation->mReal));
    ticks(8);
}

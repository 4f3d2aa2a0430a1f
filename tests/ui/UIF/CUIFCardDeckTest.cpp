// The card deck: selection in its four modes, previous and next with their buttons, popup
// cards, empty cards, auto-advance and the motions of a card's children toward the next card.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPopupPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFCardDeck;
using UIF::CUIFPanel;

namespace {

// Drives a card deck through its value model and its paging buttons, then checks which card is
// shown. The deck() helper builds a fresh model, a deck on it and filled cards, and hangs the deck
// in the root panel that SetUp puts up; shown() turns the current card back into an index. Model
// and root panel are shared by the fixture, so a test that builds several decks takes the old one
// out first. The last two tests also count timer ticks.
class CUIFCardDeckTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        screenPanel = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    }
    // A deck of n filled cards over the range min..max; card i has step value 10 * i.
    CUIFCardDeck* deck(int n, float minimum, float maximum, float value, std::int32_t mode = 0)
    {
        model = new UIF::CUIFDefaultValueModel(value);
        model->setMin(minimum);
        model->setMax(maximum);
        auto* d = new CUIFCardDeck(0, 0, 200, 100, model.get(), 0, 0);
        d->setPagingLocked(mode);
        screenPanel->Add(d, false);
        for (int i = 0; i < n; ++i) {
            auto* card = new CUIFPanel(0, 0, 200, 100, 0, 0);
            // The fill keeps a card from counting as empty, since an empty panel goes again as
            // soon as it is selected. The factor i + 1 keeps card 0 from being black and makes the
            // cards differ.
            card->setAspect(aspect(0, 0x101010 * (i + 1)));
            card->setStep(10.0f * i);
            d->addCard(card);
        }
        return d;
    }
    // The index of the shown card, -1 for none.
    static int shown(CUIFCardDeck* d)
    {
        for (std::size_t i = 0; i < d->getCardCount(); ++i) {
            if (d->getCard(i) == d->getCurrentCard()) return int(i);
        }
        return -1;
    }

    CUIFPanel* screenPanel = nullptr;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> model;
};

}  // namespace

TEST_F(CUIFCardDeckTest, SelectionInEachMode)
{
    struct Case {
        std::int32_t mode;
        float value;
        int card;
    };
    // Values outside the model's 0..10 still reach the deck: in mode 1 the value 20 must find the
    // card with step value 20, where a clamp to 10 would pick card 1. In mode 3 the value 5 gives
    // 1.5, cut to card 1, and 10 gives 3, one past the end, held at card 2.
    const Case cases[] = {
        {0, 7, 2},    // by index: clamped to the last card
        {0, -1, -1},  // no card: the current one goes
        {0, 0.5f, -1},
        {0, 1, 1},
        {1, 20, 2},   // by card value
        {1, 15, -1},
        {2, 15, 0},   // by card value, else the first
        {3, 5, 1},    // proportional over 0..10: 3 × 5 / 10
        {3, 10, 2},
    };
    for (const Case& c : cases) {
        CUIFCardDeck* d = deck(3, 0, 10, 0, c.mode);
        model->setValue(c.value);
        EXPECT_EQ(shown(d), c.card) << "mode " << c.mode << " value " << c.value;
        if (c.card >= 0) {
            EXPECT_EQ(d->First(), d->getCard(std::size_t(c.card))->getWidget());
        }
        screenPanel->Remove(d, false);
        delete d;
    }
}

TEST_F(CUIFCardDeckTest, NextAndPreviousWorkOnlyByIndexAndTheirButtonsFollow)
{
    CUIFCardDeck* d = deck(3, 0, 2, 0);
    auto* next = new UIF::CUIFActionButton(300, 0, 40, 40, 0, 0);
    auto* previous = new UIF::CUIFActionButton(300, 50, 40, 40, 0, 0);
    screenPanel->Add(next, false);
    screenPanel->Add(previous, false);
    d->setNextButton(next);
    d->setPreviousButton(previous);
    // Registering a button sets its state at once: at index 0 there is a card ahead and none
    // behind.
    EXPECT_TRUE(next->getModel()->isEnabled());
    EXPECT_FALSE(previous->getModel()->isEnabled());
    next->runClickActions();
    next->runClickActions();
    EXPECT_EQ(shown(d), 2);
    EXPECT_FALSE(next->getModel()->isEnabled());
    previous->runClickActions();
    EXPECT_EQ(shown(d), 1);
    // In mode 1 the value stands for a card value instead of an index, so stepping is refused. The
    // range is not what stops it: 1 is still below the maximum of 2.
    d->setPagingLocked(1);
    d->next();
    d->previous();
    EXPECT_EQ(model->getValue(), 1) << "locked";
    EXPECT_FALSE(d->canGoNext());
}

TEST_F(CUIFCardDeckTest, AReplacedPagingButtonGoesOnPagingWithTheStateItHadAndForgetsTheDeckWithIt)
{
    CUIFCardDeck* d = deck(3, 0, 2, 0);
    auto* first = new UIF::CUIFActionButton(300, 0, 40, 40, 0, 0);
    auto* second = new UIF::CUIFActionButton(300, 50, 40, 40, 0, 0);
    screenPanel->Add(first, false);
    screenPanel->Add(second, false);
    d->setNextButton(first);
    d->setNextButton(second);
    first->runClickActions();
    EXPECT_EQ(shown(d), 1) << "the replaced button still pages";
    EXPECT_TRUE(first->getModel()->isEnabled());
    // At index 2 an updated next button is off, as this one becomes; the replaced one keeps its
    // earlier state.
    second->runClickActions();
    EXPECT_EQ(shown(d), 2);
    EXPECT_FALSE(second->getModel()->isEnabled());
    EXPECT_TRUE(first->getModel()->isEnabled()) << "no longer updated";
    d->setNextButton(second);
    d->setPreviousButton(second);
    d->setPreviousButton(second);
    // From index 2 a single step back gives 1; a previous action registered twice would give 0.
    second->runClickActions();
    EXPECT_EQ(shown(d), 1) << "registered again, the button pages once";
    screenPanel->Remove(d, false);
    delete d;
    first->runClickActions();  // the deck is gone: nothing happens
}

TEST_F(CUIFCardDeckTest, PopupCardShowsOverThePreviousCardAndClosingItGoesBack)
{
    CUIFCardDeck* d = deck(2, 0, 2, 1);
    auto* popup = new UIF::CUIFPopupPanel(20, 20, 100, 50, 0, 0);
    popup->setAspect(aspect(0, 0xFFFF00));
    d->addCard(popup);
    model->setValue(2);
    EXPECT_EQ(d->First(), popup);
    EXPECT_EQ(popup->Next(), d->getCard(1)->getWidget()) << "the card under the popup stays";
    popup->close();
    EXPECT_EQ(model->getValue(), 1);
    EXPECT_EQ(shown(d), 1);
    // A card whose widget is an empty panel goes again as soon as it is selected.
    d->addCard(new CUIFPanel(0, 0, 10, 10, 0, 0));
    // The empty card has index 3, past the old maximum. When it goes, no earlier card takes its
    // place, unlike after a closed popup.
    model->setMax(3);
    model->setValue(3);
    EXPECT_EQ(d->getCurrentCard(), nullptr);
    EXPECT_EQ(d->First(), nullptr);
}

TEST_F(CUIFCardDeckTest, AutoAdvanceStopsAtTheLastCard)
{
    CUIFCardDeck* d = deck(3, 0, 2, 0);
    // The period is set while the deck is out of the panel, so the four ticks count from the Add()
    // below.
    screenPanel->Remove(d, false);
    d->setAutoAdvance(4);
    screenPanel->Add(d, false);
    EXPECT_EQ(shown(d), 0);
    ticks(3);
    EXPECT_EQ(shown(d), 0);
    ticks(1);
    EXPECT_EQ(shown(d), 1);
    ticks(4);
    EXPECT_EQ(shown(d), 2);
    ticks(4);
    EXPECT_EQ(queue->TimerCount(d, UIF::CUIFWidget::kTimerRepeat), 0) << "the show ends on the last card";
    EXPECT_EQ(shown(d), 2);
}

TEST_F(CUIFCardDeckTest, ChildrenWithAnIdGlideTowardTheNextCard)
{
    model = new UIF::CUIFDefaultValueModel(0);
    model->setMax(1);
    auto* d = new CUIFCardDeck(0, 0, 200, 100, model.get(), 0, 0);
    d->setAutoCycle(4);
    // The mover stands at x 10 on the first card and x 50 on the second, both with id 7, which
    // pairs them. The 40 pixels over a period of 4 ticks make 10 per tick: 20 after one, 40 after
    // three.
    for (int x : {10, 50}) {
        auto* card = new CUIFPanel(0, 0, 200, 100, 0, 0);
        card->setAspect(aspect(0, 0xFFFFFF));
        auto* mover = new CUIFPanel(x, 20, 10, 10, 7, 0);
        mover->setAspect(aspect(0, 0xFF0000));
        card->Add(mover, false);
        card->Add(new CUIFPanel(x, 60, 10, 10, 0, 0), false);  // no id: stays
        d->addCard(card);
    }
    screenPanel->Add(d, false);
    ASSERT_EQ(d->getCard(0)->motions().size(), 1u);
    PegThing* mover = d->getCard(0)->motions()[0]->getWidget();
    EXPECT_EQ(mover->mReal.wLeft, 10);
    ticks(1);
    EXPECT_EQ(mover->mReal.wLeft, 20) << "a quarter of the way each tick";
    ticks(2);
    EXPECT_EQ(mover->mReal.wLeft, 40);
    EXPECT_EQ(pixel(41, 21), PegRGB(255, 0, 0));
    ticks(1);
    EXPECT_EQ(shown(d), 1) << "the page changes after the period";
}

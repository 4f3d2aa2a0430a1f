// The list: the window that follows the model's value, selection, scrolling with its buttons,
// the page text, and what a hidden list does with model changes.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFActionButton;
using UIF::CUIFList;

namespace {

// Checks a list that shows a sliding window of entry buttons over the range of a value model.
// makeList builds the model, the list and its two scroll buttons, and leaves all but the list in
// the fixture's members. A test then changes the model or runs a button's click actions, and reads
// the outcome through firstShownEntry(), the page text and the selection() string. The members
// belong to the latest makeList call.
class CUIFListTest : public WidgetTest {
protected:
    // A list over min..max with the value, n entry buttons and the scroll step, with scroll
    // buttons (forward, back), shown on a screen panel.
    CUIFList* makeList(float value, float minimum, float maximum, int entries, int step, std::uint32_t options = 0,
                       bool shown = true)
    {
        // The fixture keeps its own counted hold on the model, so a test can change the value even
        // while the list is off the screen.
        model = new UIF::CUIFDefaultValueModel(value);
        model->setMin(minimum);
        model->setMax(maximum);
        screenPanel = show(new UIF::CUIFPanel(0, 0, 480, 272, 0, 0));
        auto* list = new CUIFList(0, 0, 400, 200, model.get(), 0, 0);
        list->setOption(options, true);
        list->setColumns(step);
        for (int i = 0; i < entries; ++i) list->addItem(new CUIFActionButton(0, 40 * i, 100, 36, 0, 0));
        forward = new CUIFActionButton(420, 0, 40, 40, 0, 0);
        back = new CUIFActionButton(420, 50, 40, 40, 0, 0);
        screenPanel->Add(forward, false);
        screenPanel->Add(back, false);
        list->setScrollDownButton(forward);
        list->setScrollUpButton(back);
        list->getPageTextModel();
        // The list is added last, once its buttons and page text are set up. With shown false it
        // is returned without a parent, so the caller has to add it or delete it.
        if (shown) screenPanel->Add(list, false);
        return list;
    }
    // The selected flags of the entry buttons, with '-' for a button without a model.
    std::string selection(CUIFList* list)
    {
        std::string out;
        std::vector<CUIFActionButton*> buttons;
        // The walk from First() meets the newest entry first, so inserting at the front brings
        // back the order in which the entries were added.
        for (PegThing* c = list->First(); c; c = c->Next()) buttons.insert(buttons.begin(), static_cast<CUIFActionButton*>(c));
        for (CUIFActionButton* b : buttons) out += !b->getModel() ? '-' : b->getModel()->isSelected() ? 'x' : 'o';
        return out;
    }

    MMU::CRcPtr<UIF::CUIFDefaultValueModel> model;
    UIF::CUIFPanel* screenPanel = nullptr;
    CUIFActionButton* forward = nullptr;
    CUIFActionButton* back = nullptr;
};

}  // namespace

TEST_F(CUIFListTest, WindowFollowsTheValueAndThePageTextTellsWhereItIs)
{
    CUIFList* list = makeList(6, 0, 9, 4, 4);
    // The window moves in steps of 4 and value 6 lies in 4..7, so the mark is at index 2. The ten
    // values 0..9 take three pages, and this is the second.
    EXPECT_EQ(list->firstShownEntry(), 4);
    EXPECT_EQ(selection(list), "ooxo");
    EXPECT_STREQ(list->getPageText(), "2 / 3");
    model->setValue(0);
    EXPECT_EQ(list->firstShownEntry(), 0);
    EXPECT_STREQ(list->getPageText(), "1 / 3");
    EXPECT_TRUE(forward->getModel()->isVisible());
    EXPECT_TRUE(forward->getModel()->isEnabled());
    EXPECT_TRUE(back->getModel()->isVisible());
    EXPECT_FALSE(back->getModel()->isEnabled());
}

TEST_F(CUIFListTest, ScrollingStopsAtTheEndAndEmptyPlacesHaveNoModel)
{
    CUIFList* list = makeList(0, 0, 9, 4, 4);
    forward->runClickActions();
    forward->runClickActions();
    // The clicks move the window from 0 to 4 to 8. The value is still 0, which is outside this
    // window, so no entry is marked.
    EXPECT_EQ(list->firstShownEntry(), 8);
    EXPECT_EQ(selection(list), "oo--") << "entries 8 and 9, then two empty places";
    EXPECT_FALSE(list->canScrollForward());
    forward->runClickActions();
    EXPECT_EQ(list->firstShownEntry(), 8);
    EXPECT_FALSE(forward->getModel()->isEnabled());
    // An entry click selects its value; an empty place changes nothing.
    std::vector<CUIFActionButton*> buttons;
    for (PegThing* c = list->First(); c; c = c->Next()) buttons.insert(buttons.begin(), static_cast<CUIFActionButton*>(c));
    // In the window that starts at 8, index 1 stands for value 9 and index 3 is past the maximum.
    buttons[1]->runClickActions();
    EXPECT_EQ(model->getValue(), 9);
    buttons[3]->runClickActions();
    EXPECT_EQ(model->getValue(), 9);
    back->runClickActions();
    EXPECT_EQ(list->firstShownEntry(), 4);
}

TEST_F(CUIFListTest, ScrollingBackPastTheMinimumStopsAtTheFirstEntry)
{
    CUIFList* list = makeList(0, 0, 9, 4, 3);
    forward->runClickActions();
    EXPECT_EQ(list->firstShownEntry(), 3);
    // A wider step now would go before the first entry.
    list->setColumns(4);
    EXPECT_TRUE(list->canScrollBack());
    // Going back 4 from 3 would give -1, so the window stops at the minimum, 0.
    back->runClickActions();
    EXPECT_EQ(list->firstShownEntry(), 0);
    EXPECT_EQ(selection(list), "xooo");
    EXPECT_FALSE(list->canScrollBack());
    EXPECT_FALSE(back->getModel()->isEnabled());
}

TEST_F(CUIFListTest, RangeThatFitsHidesTheScrollButtonsUnlessOptionOne)
{
    for (std::uint32_t options : {0u, CUIFList::kOptionKeepScrollButtons}) {
        makeList(1, 0, 3, 4, 4, options);
        EXPECT_EQ(forward->getModel()->isVisible(), options != 0);
        // The enabled state matters only with the option: buttons that stay visible must be
        // disabled, because 0..3 fits the four entries and there is nowhere to scroll.
        EXPECT_FALSE(forward->getModel()->isEnabled() && options != 0);
    }
}

TEST_F(CUIFListTest, OptionTwoKeepsTheSelectionOffTheLastPlace)
{
    CUIFList* list = makeList(3, 0, 9, 4, 1, CUIFList::kOptionSelectionNotLast);
    // A window of 0..3 would put value 3 in the last place, so it moves on by the step of 1 to
    // 1..4, where 3 is at index 2.
    EXPECT_EQ(list->firstShownEntry(), 1);
    EXPECT_EQ(selection(list), "ooxo");
}

TEST_F(CUIFListTest, HiddenListResetsItsOffsetAndRefreshesWhenShown)
{
    CUIFList* list = makeList(6, 0, 9, 4, 4, 0, false);
    model->setValue(9);
    // Without a parent the list does not follow the value; it catches up when it is added below.
    EXPECT_EQ(list->getOffset(), 0);
    screenPanel->Add(list, false);
    EXPECT_EQ(list->firstShownEntry(), 8);
    EXPECT_EQ(selection(list), "ox--");
    screenPanel->Remove(list, false);
    model->setValue(2);
    EXPECT_EQ(list->getOffset(), 0);
    // Once removed, the list has no parent to delete it, so the test does.
    delete list;
}

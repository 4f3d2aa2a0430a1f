// Panels that scroll inside their parent or scroll their pictures, popup panels that close on
// a release on their background, and dialogs that stack.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFDialog.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPopupPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFPanel;

namespace {

// Checks panels, popups and dialogs on a simulated screen of 480 x 272 pixels. Scrolling is driven
// through value models and read back from positions or pixels, while popups are driven by pointer
// presses and releases. The dialog tests close a dialog by removing its content, and then call
// settle() before they look at which screens are visible again. Content that has been removed
// belongs to the test, which deletes it.
class CUIFPanelTest : public WidgetTest {};

}  // namespace

TEST_F(CUIFPanelTest, TallPanelScrollsInsideItsParent)
{
    CUIFPanel* screenPanel = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    auto* tall = new CUIFPanel(0, 0, 480, 600, 0, 0);
    UIF::CUIFValueModel* scroll = tall->getScrollModel();
    screenPanel->Add(tall, false);
    EXPECT_EQ(scroll->getMin(), 0);
    // The range is what does not fit in the parent: 600 - 272 = 328.
    EXPECT_EQ(scroll->getMax(), 328);
    EXPECT_EQ(scroll->getValue(), 0);
    scroll->setValue(100);
    // Scrolling by 100 moves the whole panel up and leaves its size alone; the parent shows the
    // part that falls inside it.
    EXPECT_EQ(tall->mReal.wTop, -100);
    EXPECT_EQ(tall->mReal.Height(), 600);
    // Placed again (shown), it starts at its top.
    screenPanel->Remove(tall, false);
    screenPanel->Add(tall, false);
    EXPECT_EQ(scroll->getValue(), 0);
    EXPECT_EQ(tall->mReal.wTop, 0);
}

TEST_F(CUIFPanelTest, BitmapScrollModelShiftsTheTallPicture)
{
    Picture picture(40, 600, PegRGB(0, 0, 200));
    // One red row at y = 100 in the blue picture serves as the mark whose position on the screen
    // tells the scroll offset.
    for (int x = 0; x < 40; ++x) picture.set(x, 100, PegRGB(200, 0, 0));
    auto* p = show(new CUIFPanel(10, 0, 40, 272, 0, 0));
    UIF::CUIFVisualAspect* a = aspect(0, 0xFFFFFF);
    a->backBitmap()->setBitmap(picture.provider.get(), UIF::CUIFAlignment(0, 0, 0, 0, false));
    p->setAspect(a);
    UIF::CUIFValueModel* scroll = p->getBitmapScrollModel();
    redraw();
    // The maximum is again 600 - 272 = 328, but this time it comes from the picture's height, as
    // the panel itself fits the screen.
    EXPECT_EQ(scroll->getMax(), 328);
    EXPECT_EQ(pixel(20, 100), PegRGB(200, 0, 0));
    scroll->setValue(60);
    settle();
    EXPECT_EQ(pixel(20, 40), PegRGB(200, 0, 0)) << "the picture is drawn 60 pixels higher";
    // Screen row 100 now shows picture row 160, which is blue.
    EXPECT_EQ(pixel(20, 100), PegRGB(0, 0, 200));
}

TEST_F(CUIFPanelTest, PopupClosesOnAReleaseOnItsBackgroundNotOnItsButtons)
{
    CUIFPanel* screenPanel = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    // The popup leaves its parent when it closes, and the test still reads it afterwards, so it is
    // handed to keep().
    auto* popup = keep(new UIF::CUIFPopupPanel(100, 50, 200, 100, 0, 0));
    auto* button = new UIF::CUIFActionButton(10, 10, 50, 30, 0, 0);
    MMU::CRcPtr<CountingAction> clicks(new CountingAction);
    button->addClickAction(clicks.get());
    popup->Add(button, false);
    screenPanel->Add(popup, false);
    // The button's place is relative to the popup, so it starts at 110, 60 on the screen and this
    // point hits it.
    press(120, 70);
    releaseAt(120, 70);
    EXPECT_EQ(clicks->runs, 1);
    EXPECT_EQ(popup->Parent(), screenPanel) << "a release on a button leaves the popup open";
    // This point is inside the popup, which reaches to 299, 149, but outside the button.
    press(250, 120);
    releaseAt(250, 120);
    EXPECT_EQ(popup->Parent(), nullptr);
}

TEST_F(CUIFPanelTest, APopupClosesWhenThePointerLiftsNotWhenItTouches)
{
    CUIFPanel* screenPanel = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    auto* popup = keep(new UIF::CUIFPopupPanel(100, 50, 200, 100, 0, 0));
    screenPanel->Add(popup, false);
    press(250, 120);
    EXPECT_EQ(popup->Parent(), screenPanel) << "still open while touched";
    releaseAt(250, 120);
    EXPECT_EQ(popup->Parent(), nullptr);
}

TEST_F(CUIFPanelTest, ClosingADialogShowsEveryScreenUnderIt)
{
    CUIFPanel* first = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    CUIFPanel* second = show(new CUIFPanel(0, 0, 240, 136, 0, 0));
    ASSERT_TRUE(first->StatusIs(PSF_VISIBLE));
    ASSERT_TRUE(second->StatusIs(PSF_VISIBLE));
    auto* dialog = new UIF::CUIFDialog(new CUIFPanel(0, 0, 200, 100, 0, 0));
    dialog->showIn(presentation.get());
    // Both screens were visible before, so the dialog has to hide each of them and not just the
    // topmost.
    EXPECT_FALSE(first->StatusIs(PSF_VISIBLE));
    EXPECT_FALSE(second->StatusIs(PSF_VISIBLE));
    PegThing* content = dialog->getContent();
    // Taking the content out is what closes the dialog. The test never deletes the dialog itself.
    dialog->Remove(content, false);
    delete content;
    settle();
    EXPECT_TRUE(second->StatusIs(PSF_VISIBLE));
    EXPECT_TRUE(first->StatusIs(PSF_VISIBLE));
}

TEST_F(CUIFPanelTest, DialogsStackAndShowWhatLayUnderThemWhenTheyGo)
{
    CUIFPanel* background = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    auto* first = new UIF::CUIFDialog(new CUIFPanel(0, 0, 200, 100, 0, 0));
    first->showIn(presentation.get());
    EXPECT_FALSE(background->StatusIs(PSF_VISIBLE)) << "the first dialog hides the screen under it";
    EXPECT_TRUE(first->StatusIs(PSF_VISIBLE));
    // The left edge is (480 - 200) / 2 = 140 and the top (272 - 100) / 2 = 86. Right and bottom
    // are inclusive, hence 339 and 185.
    EXPECT_EQ(first->mReal, PegRect(140, 86, 339, 185)) << "centred";
    auto* secondContent = new CUIFPanel(0, 0, 100, 50, 0, 0);
    auto* second = new UIF::CUIFDialog(secondContent);
    second->showIn(presentation.get());
    EXPECT_FALSE(first->StatusIs(PSF_VISIBLE));
    // The second dialog's content leaves it: the dialog goes, the first shows again, the
    // background stays hidden under it.
    second->Remove(secondContent, false);
    delete secondContent;
    settle();
    EXPECT_TRUE(first->StatusIs(PSF_VISIBLE));
    EXPECT_FALSE(background->StatusIs(PSF_VISIBLE));
    // First() gives the topmost child, so the first dialog is in front again.
    EXPECT_EQ(presentation->First(), first);
    // Closing the first shows the background again.
    PegThing* firstContent = first->getContent();
    first->Remove(firstContent, false);
    delete firstContent;
    settle();
    EXPECT_TRUE(background->StatusIs(PSF_VISIBLE));
    EXPECT_EQ(presentation->First(), background);
}

TEST_F(CUIFPanelTest, FullScreenDialogRunsModallyUntilItsContentLeaves)
{
    show(new CUIFPanel(0, 0, 480, 272, 0, 0));
    auto* content = new CUIFPanel(0, 0, 100, 50, 0, 0);
    UIF::CUIFDialog dialog(content);
    // A click on the content's button ends the dialog: the content removes itself.
    auto* close = new UIF::CUIFActionButton(0, 0, 100, 50, 0, 0);
    struct Leave : UIF::IUIFActionCB {
        explicit Leave(PegThing* c) : content(c) {}
        // The parent is looked up when the click runs, because the content only has one once it is
        // inside the dialog. Removing it does not delete it.
        void execute(PegThing*) override { content->Parent()->Remove(content, false); }
        PegThing* content;
    };
    MMU::CRcPtr<Leave> leave(new Leave(content));
    close->addClickAction(leave.get());
    content->Add(close, false);
    // The press is posted beforehand, because executeFullScreen() returns only after the dialog
    // has ended. The content, 100 x 50, is centred on the screen and the button fills it, so the
    // point 240, 136 hits the button.
    post(PM_LBUTTONDOWN, 240, 136, nullptr, 1);
    dialog.executeFullScreen(presentation.get());
    EXPECT_FALSE(dialog.isModal() && dialog.Parent()) << "the modal loop ended and the dialog left the screen";
    EXPECT_EQ(dialog.Parent(), nullptr);
    // The content removed itself from the dialog, so neither the dialog nor the screen deletes it.
    delete content;
}

// The widget base: aspects of the states, collapse on an invisible model, show and hide
// actions, batched redraws, the frame styles drawn, timed actions, closing later, gestures and
// pointer moves.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFPanel;
using UIF::CUIFWidget;

namespace {

class CUIFWidgetTest : public WidgetTest {
protected:
    // A panel with its own default model, shown at (x, y).
    CUIFPanel* panel(int x, int y, int w, int h)
    {
        auto* p = new CUIFPanel(x, y, w, h, new UIF::CUIFDefaultPresentationModel, 0, 0);
        return p;
    }
    UIF::CUIFPresentationModel* model(CUIFWidget* w) { return w->getPresentationModel(); }
};

}  // namespace

TEST_F(CUIFWidgetTest, CurrentAspectFollowsTheStateAndDerivesTheDisabledLooks)
{
    // aspects present (bit n: aspect n), the model's active, enabled and selected flags, and the
    // state index the widget draws.
    struct Case {
        unsigned aspects;
        bool active, enabled, selected;
        std::int32_t drawn;
    };
    const Case cases[] = {
        {0b00101, false, true, true, 2},   // selected: aspect 2
        {0b10101, true, true, true, 4},    // active and selected: aspect 4
        {0b00101, true, true, true, 0},    // active without aspect 4: the normal look, not the selected one
        {0b00001, false, false, false, 1}, // disabled: derived aspect 1
        {0b00101, false, false, true, 3},  // selected and disabled: derived aspect 3
        {0b00000, false, false, false, 1}, // no aspects: an empty aspect 1 is made
    };
    for (const Case& c : cases) {
        CUIFPanel* p = keep(panel(0, 0, 10, 10));
        for (int i = 0; i < 5; ++i) {
            if (c.aspects & (1u << i)) p->setAspect(aspect(i, 0x102030 + i));
        }
        model(p)->setActive(c.active);
        model(p)->setEnabled(c.enabled);
        model(p)->setSelected(c.selected);
        UIF::CUIFVisualAspect* drawn = p->getCurrentAspect();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->getStateIndex(), c.drawn) << "aspects " << c.aspects;
    }
}

TEST_F(CUIFWidgetTest, DerivedDisabledAspectGreysThePicturesAndDropsTheFill)
{
    Picture picture(4, 4, PegRGB(200, 0, 0));
    CUIFPanel* p = keep(panel(0, 0, 10, 10));
    UIF::CUIFVisualAspect* normal = aspect(0, 0x00FF00, 0x000000, 4);
    normal->contentBitmap()->setBitmap(picture.provider.get(), UIF::CUIFAlignment());
    normal->backBitmap()->setBitmap(picture.provider.get(), UIF::CUIFAlignment());
    p->setAspect(normal);
    UIF::CUIFVisualAspect* disabled = p->getAspect(1);
    EXPECT_EQ(disabled->frameStyle(), 5);
    EXPECT_FALSE(disabled->fillColor().isSet());
    EXPECT_EQ(disabled->getContentBitmap()->getDrawMode(), 2);
    EXPECT_EQ(disabled->getBackBitmap()->getDrawMode(), 2);
    EXPECT_EQ(disabled->getContentBitmap()->getBitmap(), picture.provider.get());
    // The selected-and-disabled look keeps its fill.
    p->setAspect(aspect(2, 0x0000FF));
    EXPECT_TRUE(p->getAspect(3)->fillColor().isSet());
    // One aspect per state index: a second aspect 2 replaces the first.
    UIF::CUIFVisualAspect* second = aspect(2, 0x00FFFF);
    p->setAspect(second);
    EXPECT_EQ(p->findAspect(2), second);
}

TEST_F(CUIFWidgetTest, InvisibleModelCollapsesTheWidgetAndRunsItsListsOnce)
{
    CUIFPanel* parent = show(panel(0, 0, 200, 100));
    CUIFPanel* p = panel(20, 30, 40, 50);
    MMU::CRcPtr<CountingAction> shown(new CountingAction), hidden(new CountingAction);
    p->addShowAction(shown.get());
    p->addShowAction(shown.get());  // listed once
    p->addHideAction(hidden.get());
    parent->Add(p, false);
    EXPECT_EQ(shown->runs, 1);
    EXPECT_EQ(p->mReal, PegRect(20, 30, 59, 79));

    model(p)->setVisible(false);
    EXPECT_EQ(p->mReal, PegRect(20, 30, 19, 29));
    EXPECT_TRUE(p->isCollapsed());
    EXPECT_EQ(hidden->runs, 1);
    model(p)->setSelected(true);  // another change while collapsed: still empty
    EXPECT_EQ(p->mReal, PegRect(20, 30, 19, 29));

    model(p)->setVisible(true);
    EXPECT_EQ(p->mReal, PegRect(20, 30, 59, 79));
    EXPECT_EQ(shown->runs, 2);

    // Hidden and shown while the model says invisible: neither list runs.
    model(p)->setVisible(false);
    parent->Remove(p, false);
    parent->Add(p, false);
    EXPECT_EQ(shown->runs, 2);
    EXPECT_EQ(hidden->runs, 2);
    EXPECT_TRUE(p->mReal.IsEmpty());
}

TEST_F(CUIFWidgetTest, ManyModelChangesInOneBatchCostOneRedraw)
{
    CUIFPanel* p = show(panel(10, 10, 50, 50));
    p->setAspect(aspect(0, 0x808080));
    p->setAspect(aspect(2, 0xFF0000));
    settle();
    const int before = screen->passes;
    for (int i = 0; i < 100; ++i) model(p)->setSelected(i % 2 == 0);
    EXPECT_EQ(screen->passes, before) << "changes only collect their area";
    settle();
    EXPECT_EQ(screen->passes, before + 1);
    EXPECT_EQ(pixel(30, 30), PegRGB(128, 128, 128));
    // An empty rectangle leaves the pending area alone.
    CUIFWidget::invalidateRect(PegRect(5, 5, 4, 4));
    EXPECT_FALSE(UIF::CUIFPendingArea::isPending());
}

TEST_F(CUIFWidgetTest, FrameStylesAndTheDisabledLookMatchTheGoldenDump)
{
    // Frame styles 0 to 8 on a fill, then style 2 without a frame colour, a translucent fill,
    // and a disabled widget whose picture draws greyed and whose fill is gone.
    CUIFPanel* canvas = show(panel(0, 0, 300, 100));
    canvas->setAspect(aspect(0, 0xF0F0F0));
    for (int style = 0; style <= 8; ++style) {
        CUIFPanel* p = panel(4 + 32 * style, 4, 28, 24);
        p->setAspect(aspect(0, 0x3070C0, 0x000000, style));
        canvas->Add(p, false);
    }
    CUIFPanel* noFrame = panel(4, 40, 28, 24);
    noFrame->setAspect(aspect(0, 0x3070C0, -1, 2));
    canvas->Add(noFrame, false);
    CUIFPanel* translucent = panel(36, 40, 28, 24);
    UIF::CUIFVisualAspect* t = aspect(0, 0xC03030, 0x000000, 2);
    t->fillColor().setFillMode(1);
    translucent->setAspect(t);
    canvas->Add(translucent, false);
    Picture picture(12, 12, PegRGB(220, 40, 40));
    for (int i = 0; i < 12; ++i) picture.set(i, i, PegRGB(20, 20, 220));
    for (bool enabled : {true, false}) {
        CUIFPanel* p = panel(enabled ? 68 : 100, 40, 28, 24);
        UIF::CUIFVisualAspect* a = aspect(0, 0x60C060, 0x000000, 4);
        a->contentBitmap()->setBitmap(picture.provider.get(), UIF::CUIFAlignment());
        p->setAspect(a);
        model(p)->setEnabled(enabled);
        canvas->Add(p, false);
    }
    redraw();
    EXPECT_TRUE(matchesGolden("frame-styles", PegRect(0, 0, 299, 69)));
    // Style 1 fills without a line; style 3 draws two pixels; no frame colour, no line.
    EXPECT_EQ(pixel(4 + 32, 4), PegRGB(0x30, 0x70, 0xC0));
    EXPECT_EQ(pixel(4 + 96 + 1, 4 + 1), PegRGB(0, 0, 0));
    EXPECT_EQ(pixel(4, 40), PegRGB(0x30, 0x70, 0xC0));
    // The disabled widget shows no fill: the canvas shows through.
    EXPECT_EQ(pixel(101, 41), PegRGB(0xF0, 0xF0, 0xF0));
}

TEST_F(CUIFWidgetTest, TimedActionRunsTenTicksAfterTheShowUnlessStoppedByTheHide)
{
    CUIFPanel* parent = show(panel(0, 0, 100, 100));
    for (bool hideFirst : {false, true}) {
        CUIFPanel* p = panel(0, 0, 10, 10);
        MMU::CRcPtr<CountingAction> action(new CountingAction);
        p->addShowAction(p->setTimedAction(500, 0, action.get()));
        MMU::CRcPtr<UIF::IUIFActionCB> stop(p->newActionStopTimed());
        p->addHideAction(stop.get());
        parent->Add(p, false);
        ticks(9);
        EXPECT_EQ(action->runs, 0);
        if (hideFirst) parent->Remove(p, false);
        ticks(5);
        EXPECT_EQ(action->runs, hideFirst ? 0 : 1) << "hidden first: " << hideFirst;
        delete p;
    }
    // Delays below one tick wait one tick; periods below one tick mean once.
    MMU::CRcPtr<CountingAction> action(new CountingAction);
    MMU::CRcPtr<CUIFWidget::CActionTimed> timed(new CUIFWidget::CActionTimed(20, 30, action.get()));
    EXPECT_EQ(timed->getDelayTicks(), 1);
    EXPECT_EQ(timed->getPeriodTicks(), 0);
}

TEST_F(CUIFWidgetTest, CloseLaterDestroysTheWidgetWhenItsMessageIsServed)
{
    CUIFPanel* parent = show(panel(0, 0, 100, 100));
    CUIFPanel* p = panel(0, 0, 10, 10);
    parent->Add(p, false);
    p->closeLater();
    EXPECT_EQ(parent->First(), p) << "nothing happens before the message is served";
    settle();
    EXPECT_EQ(parent->First(), nullptr);
}

TEST_F(CUIFWidgetTest, GesturesCaptureThePointerAndMovesReachTheMoveList)
{
    CUIFPanel* a = show(panel(0, 0, 100, 100));
    CUIFPanel* b = show(panel(200, 0, 100, 100));
    MMU::CRcPtr<PointerRecorder> recorderA(new PointerRecorder), recorderB(new PointerRecorder);
    MMU::CRcPtr<GestureRecorder> gestures(new GestureRecorder);
    a->addGestureCB(gestures.get());
    a->addPointerMoveAction(recorderA.get());
    b->addPointerMoveAction(recorderB.get());
    post(PM_ROTATE_BEGIN, 50, 50);
    settle();
    EXPECT_TRUE(a->StatusIs(PSF_OWNS_POINTER));
    post(PM_ROTATE_END, 250, 50);  // the capture holder gets it wherever it is
    settle();
    EXPECT_FALSE(a->StatusIs(PSF_OWNS_POINTER));
    EXPECT_EQ(gestures->gestures, (std::vector<std::int32_t>{4, 6}));
    EXPECT_EQ(UIF::IUIFActionGestureCB::gestureKind(PM_ROTATE_END), 6);

    // Pointer up: every widget it reaches runs its move list; pointer down: only the holder.
    a->Message([] {
        PegMessage m(PM_POINTER_MOVE);
        m.Point = PegPoint{10, 10};
        m.lData = 0;
        return m;
    }());
    moveTo(250, 20, false);
    moveTo(260, 20, true);
    EXPECT_EQ(recorderA->events.size(), 1u);
    EXPECT_EQ(recorderB->events.size(), 1u);
    b->CapturePointer();
    moveTo(270, 20, true);
    b->ReleasePointer();
    ASSERT_EQ(recorderB->events.size(), 2u);
    EXPECT_TRUE(recorderB->events.back().pressed);
    EXPECT_EQ(recorderB->events.back().x, 270);
}

TEST_F(CUIFWidgetTest, CopySharesAspectsAndClickActionsAndClonesWidgetChildren)
{
    CUIFPanel* source = keep(panel(5, 6, 30, 20));
    source->setAspect(aspect(0, 0x112233));
    source->setStep(2.5f);
    source->setStyleName("list");
    MMU::CRcPtr<CountingAction> click(new CountingAction);
    source->addClickAction(click.get());
    source->Add(new UIF::CUIFActionButton(1, 1, 5, 5, 7, 0), false);
    source->Add(new UIF::CUIFActionButton(10, 1, 5, 5, 8, 0), false);
    CUIFWidget* copy = keep(source->clone());
    EXPECT_EQ(copy->findAspect(0), source->findAspect(0));
    EXPECT_EQ(copy->getStep(), 2.5f);
    EXPECT_EQ(copy->getStyleName(), nullptr) << "the style name is not copied";
    EXPECT_EQ(copy->getPosition(), (PegPoint{5, 6}));
    ASSERT_NE(copy->First(), nullptr);
    EXPECT_EQ(copy->First()->Id(), 8) << "children keep their order";
    EXPECT_EQ(copy->First()->Next()->Id(), 7);
    EXPECT_EQ(copy->Type(), CUIFWidget::kWidgetType);
    copy->runClickActions();
    EXPECT_EQ(click->runs, 1);
}

TEST_F(CUIFWidgetTest, FlashShowsTheActiveLookForItsTimeAfterAChange)
{
    CUIFPanel* p = show(panel(0, 0, 20, 20));
    p->setAspect(aspect(0, 0x808080));
    p->setAspect(aspect(4, 0xFF0000));
    p->setFlashTime(500);
    redraw();
    EXPECT_EQ(pixel(10, 10), PegRGB(128, 128, 128));
    model(p)->setSelected(true);
    settle();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(pixel(10, 10), PegRGB(255, 0, 0));
    ticks(9);
    EXPECT_EQ(pixel(10, 10), PegRGB(255, 0, 0));
    ticks(1);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(pixel(10, 10), PegRGB(128, 128, 128));
}

TEST_F(CUIFWidgetTest, ProgrammaticClickPressesAtOnceAndReleasesFromTheQueue)
{
    auto* b = show(new UIF::CUIFActionButton(30, 40, 20, 20, 0, 0));
    b->clearStyleFlag8();
    MMU::CRcPtr<CountingAction> clicks(new CountingAction);
    b->addClickAction(clicks.get());
    b->click();
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(clicks->runs, 0);
    settle();
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicks->runs, 1);
    b->getModel()->setEnabled(false);
    b->click();
    settle();
    EXPECT_EQ(clicks->runs, 1) << "a disabled widget is not clicked";
}

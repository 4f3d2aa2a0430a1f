// The parameter tracker: its tracks are the "TR_" vector parameters in id order with the colour
// of id mod 5; a panel gets the enabled tracks as polylines in one common range and their
// labels right-aligned one under the other; a button gets nothing; an enabled track redraws on
// a change of its parameter.
#include "ui/UICI/UICITesting.h"

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegFont.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UICUtil/CUIParamTracker.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/CUIFVisualAspect.h"

using namespace uici_testing;
using UICUtil::CUIParamTracker;

namespace {

// Draws the tracker through a real screen in memory and checks the result pixel by pixel. The
// fixture builds screen, message queue and presentation manager on the UI worker, hangs widgets on
// one shared tracker and takes everything down in reverse. Tests announce parameter values, switch
// tracks on by index, redraw and then count pixels of a track's colour. Backgrounds are white, so
// a coloured pixel can only come from a curve or a label. A counter attached to the tracker
// records its notifications.
constexpr COLORVAL kBlue = PegRGB(0, 0, 255);    // id 411
constexpr COLORVAL kBlack = PegRGB(0, 0, 0);     // id 412
constexpr COLORVAL kGreen = PegRGB(0, 200, 0);   // id 413
constexpr COLORVAL kWhite = PegRGB(255, 255, 255);

struct TrackerCounter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class CUIParamTrackerTest : public UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        ui.run([&] {
            screen = std::make_unique<L32Screen>(PegRect(0, 0, 479, 271));
            queue = std::make_unique<PegMessageQueue>();
            presentation = std::make_unique<PegPresentationManager>(PegRect(0, 0, 479, 271));
            // Widgets find these three through static pointers, so they must be set before the
            // first widget is made and cleared before the objects go.
            PegThing::SetScreenPtr(screen.get());
            PegThing::SetMessageQueuePtr(queue.get());
            PegThing::SetPresentationManagerPtr(presentation.get());
            presentation->SetColor(kWhite);
            tracker = new CUIParamTracker;
            tracker->attach(&counter);
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            // Widgets go first, since they refer to the tracker and still need the screen. Execute
            // then works off the messages they left, while queue and manager exist.
            for (PegThing* widget : widgets) delete widget;
            presentation->Execute();
            tracker->detach(&counter);
            tracker = nullptr;
            PegThing::SetPresentationManagerPtr(nullptr);
            PegThing::SetMessageQueuePtr(nullptr);
            PegThing::SetScreenPtr(nullptr);
            presentation.reset();
            queue.reset();
            screen.reset();
            // What was marked for destruction and the pending invalid area are static state;
            // cleared here, they cannot leak into the next test.
            PegThing::DeleteDestroyed();
            UIF::CUIFPendingArea::flushInvalidArea();
        });
        UIFrameTest::TearDown();
    }
    // A widget on the tracker with a white fill.
    template <class Widget>
    void show(int x, int y, int width, int height)
    {
        ui.run([&] {
            auto* widget = new Widget(x, y, width, height, tracker.get(), 0, 0);
            auto* aspect = new UIF::CUIFVisualAspect(0);
            aspect->fillColor().setRGBValue(kWhite);
            widget->setAspect(aspect);
            presentation->Add(widget, false);
            widgets.push_back(widget);
        });
    }
    std::size_t indexOf(std::int32_t id)
    {
        // Tracks are switched by index but known to the tests by id, so the index is looked up
        // instead of being written down.
        for (std::size_t i = 0; i < tracker->getTrackCount(); ++i) {
            if (tracker->getTrack(i)->getId() == id) return i;
        }
        ADD_FAILURE() << "no track " << id;
        return 0;
    }
    void toggle(std::int32_t id)
    {
        const std::size_t index = indexOf(id);
        // Setting the value to a track's index flips that track: the first call enables it, the
        // second disables it.
        ui.run([&] { tracker->setValue(float(index)); });
    }
    void redraw()
    {
        ui.run([&] { presentation->Redraw(presentation->mReal); });
    }
    // The mask removes the bits that are not colour, so the result can be compared with the
    // constants above.
    COLORVAL pixel(int x, int y) const { return screen->GetDrawingRow(y)[x] & PegRGBMask; }
    // Pixels of the colour in the rectangle, with the leftmost and rightmost column they lie in.
    int count(COLORVAL colour, int left, int top, int right, int bottom, int* first = nullptr, int* last = nullptr) const
    {
        // All four bounds are inclusive.
        int n = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (pixel(x, y) != colour) continue;
                ++n;
                // The first hit sets the column whatever the caller passed in, and later hits only
                // widen the span. Without a hit, first and last stay untouched.
                if (first && (n == 1 || x < *first)) *first = x;
                if (last && (n == 1 || x > *last)) *last = x;
            }
        }
        return n;
    }

    std::unique_ptr<L32Screen> screen;
    std::unique_ptr<PegMessageQueue> queue;
    std::unique_ptr<PegPresentationManager> presentation;
    MMU::CRcPtr<CUIParamTracker> tracker;
    std::vector<PegThing*> widgets;
    TrackerCounter counter;
};

}  // namespace

TEST_F(CUIParamTrackerTest, TheTracksAreTheTrackingVectorsInIdOrderColouredByIdModFive)
{
    const std::vector<std::int32_t> ids = {411, 412, 413, 414, 415, 416, 417, 435, 484, 485, 492, 493, 494, 627, 628};
    ASSERT_EQ(tracker->getTrackCount(), ids.size());
    // Indexed by id mod 5: 415 gives entry 0, 411 entry 1, 414 entry 4.
    const COLORVAL byMod[5] = {PegRGB(255, 0, 0), kBlue, kBlack, kGreen, PegRGB(0, 130, 130)};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CUIParamTracker::CTrack* track = tracker->getTrack(i);
        EXPECT_EQ(track->getId(), ids[i]);
        EXPECT_EQ(track->getName().rfind("TR_", 0), 0u) << track->getName();
        EXPECT_EQ(track->getColor().getValue() & PegRGBMask, byMod[ids[i] % 5]) << ids[i];
        EXPECT_FALSE(track->isSelected());
    }
    ui.run([&] {
        EXPECT_EQ(tracker->getMax(), float(ids.size() - 1));
        // As in other lists the value is cut towards zero, so -0.5 still means track 0 while -1
        // means none.
        EXPECT_EQ(tracker->getItemModel(-0.5f), tracker->getTrack(0));
        EXPECT_EQ(tracker->getItemModel(-1.0f), nullptr);
        EXPECT_EQ(tracker->getItemModel(float(ids.size())), nullptr);
        EXPECT_STREQ(tracker->getItemModel(0.0f)->getValueTextProvider()->getText(), "TR_LTO_INCREMENTS");
        tracker->setValue(float(ids.size()));
    });
    EXPECT_EQ(counter.count, 1) << "an index past the last track only notifies";
}

TEST_F(CUIParamTrackerTest, APanelShowsTheEnabledCurvesInOneRangeWithRightAlignedLabels)
{
    // The values arrive while the tracks are still disabled and are there once they are enabled. A
    // vector of integers works like one of doubles, and a single element makes no curve.
    announce(411, new CVariant(std::vector<double>{0.0, 0.5, 1.0, 0.25}));
    announce(412, new CVariant(std::vector<double>{3.0}));
    announce(413, new CVariant(std::vector<std::int32_t>{0, 4}));
    show<UIF::CUIFPanel>(0, 0, 200, 100);
    show<UIF::CUIFActionButton>(250, 0, 200, 100);
    redraw();
    EXPECT_EQ(count(kWhite, 0, 0, 199, 99), 200 * 100) << "nothing enabled, nothing drawn";

    toggle(411);
    // getRange widens the range it is given; the values 0 to 1 fit the starting range, so it comes
    // back unchanged.
    double min = 0.0, max = 1.0;
    tracker->getTrack(indexOf(411))->getRange(min, max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(0.0, 1.0));
    toggle(412);
    toggle(413);
    redraw();
    // Plot area (15, 30) to (184, 84), range 0 to 4 (widened by track 413).
    EXPECT_EQ(pixel(71, 77), kBlue) << "0.5 at the second of four points";
    // Third point, value 1: x = 15 + 169 * 2 / 3 = 127 and y = 84 - 54 * 1 / 4 = 70, both rounded
    // down. The last point, 0.25, gives x = 184 and y = 80 in the same way.
    EXPECT_EQ(pixel(127, 70), kBlue);
    EXPECT_EQ(pixel(184, 80), kBlue);
    EXPECT_EQ(pixel(184, 30), kGreen) << "4 at the top of the area";
    EXPECT_EQ(count(kBlack, 0, 0, 199, 99), 0) << "a single element draws neither curve nor label";

    // Labels: one text line per enabled track (the one without a curve keeps its empty line),
    // right-aligned 4 pixels from the edge.
    const int height = PegThing::TextHeight("TR_", &PegFont13);
    // The label names the common range, 0.0 to 4.0, not the track's own 0 to 1.
    const int width = PegThing::TextWidth("TR_LTO_INCREMENTS (0.0..4.0)", &PegFont13);
    int first = 0, last = 0;
    // The first text line covers rows 4 to 3 + height. The width is 200, so the edge column is 199
    // and the text may reach 195 at most.
    EXPECT_GT(count(kBlue, 0, 4, 199, 3 + height, &first, &last), 0);
    EXPECT_GE(first, 199 - width - 4);
    EXPECT_LE(last, 195);
    // Green is missing from the first line, which belongs to 411, and from the second, kept empty
    // for 412; it appears in the third.
    EXPECT_EQ(count(kGreen, 0, 4, 199, 3 + height), 0);
    EXPECT_EQ(count(kGreen, 0, 4 + height, 199, 3 + 2 * height), 0);
    EXPECT_GT(count(kGreen, 0, 4 + 2 * height, 199, 3 + 3 * height), 0);

    // The button hangs on the same tracker with the same tracks enabled, so only the kind of
    // widget makes the difference.
    EXPECT_EQ(count(kBlue, 250, 0, 449, 99) + count(kGreen, 250, 0, 449, 99), 0) << "a button gets nothing";
}

TEST_F(CUIParamTrackerTest, AnEnabledTrackRedrawsOnEveryChangeOfItsParameter)
{
    toggle(411);
    // Enabling notifies too, so the changes are counted from here.
    const int enabled = counter.count;
    announce(411, new CVariant(std::vector<double>{1.0, 2.0}));
    // Track 414 was never enabled, so its change adds nothing and the count rises by one for 411
    // alone.
    announce(414, new CVariant(std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(counter.count, enabled + 1);
    toggle(411);
    // Switching off was the second notification; this change comes after it and must not add a
    // third.
    announce(411, new CVariant(std::vector<double>{1.0, 3.0}));
    EXPECT_EQ(counter.count, enabled + 2) << "the toggle notifies, the disabled track does not";
    EXPECT_FALSE(tracker->getTrack(indexOf(411))->isSelected());
}

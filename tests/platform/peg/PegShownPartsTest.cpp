// What the screen shows of a draw: the parts drawn, each apart, also when redraws of areas far
// apart happen inside one outer draw; everything drawn reaches the display buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 272;

// Records the area of each memoryToScreen.
class RecordingScreen : public L32Screen {
public:
    using L32Screen::L32Screen;
    void memoryToScreen() override
    {
        // The area is read before the base call, so the record holds what was pending on entry,
        // whatever the base does with it afterwards.
        shown.push_back(GetInvalidRect());
        L32Screen::memoryToScreen();
    }
    std::vector<PegRect> shown;
};

// Fills its rectangle with a colour and counts its draws.
class Block : public PegThing {
public:
    Block(const PegRect& rect, COLORVAL color) : PegThing(rect), color(color) {}
    void Draw() override
    {
        ++draws;
        BeginDraw();
        Rectangle(mReal, PegColor(color, color, CF_FILL), 0);
        EndDraw();
    }
    COLORVAL color;
    int draws = 0;
};

class PegShownPartsTest : public ::testing::Test {
protected:
    // The static pointers are set before the first Add and Redraw, which work through them. The
    // full redraw puts the blocks on the screen, and the records and counters are then cleared, so
    // a test sees just what it causes itself.
    void SetUp() override
    {
        PegThing::SetScreenPtr(&screen);
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
        for (Block* b : {&topLeft, &middle, &bottomRight}) presentation.Add(b, false);
        presentation.Redraw(presentation.mReal);
        screen.shown.clear();
        for (Block* b : {&topLeft, &middle, &bottomRight}) b->draws = 0;
    }
    // Members are destroyed in reverse order, the blocks before the presentation, so the blocks
    // are taken out here while both are still alive.
    void TearDown() override
    {
        for (Block* b : {&topLeft, &middle, &bottomRight}) presentation.Remove(b, false);
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
    }
    // Whether the display buffer shows all that was drawn.
    bool displayShowsTheDrawing() const
    {
        for (int y = 0; y < kHeight; ++y) {
            if (std::memcmp(screen.GetDisplayRow(y), screen.GetDrawingRow(y), kWidth * sizeof(COLORVAL)) != 0) return false;
        }
        return true;
    }

    RecordingScreen screen{PegRect(0, 0, kWidth - 1, kHeight - 1)};
    PegMessageQueue queue;
    PegPresentationManager presentation{PegRect(0, 0, kWidth - 1, kHeight - 1)};
    Block topLeft{PegRect(0, 0, 19, 19), PegRGB(255, 0, 0)};
    // Lies inside the rectangle spanned by the two corner blocks, so its draw count tells whether
    // the area between them was redrawn.
    Block middle{PegRect(200, 100, 279, 171), PegRGB(0, 255, 0)};
    Block bottomRight{PegRect(460, 252, 479, 271), PegRGB(0, 0, 255)};
};

}  // namespace

TEST_F(PegShownPartsTest, RedrawsFarApartInsideOneDrawAreDrawnAndShownApart)
{
    topLeft.color = PegRGB(255, 255, 0);
    bottomRight.color = PegRGB(0, 255, 255);
    topLeft.BeginDraw();
    presentation.Redraw(topLeft.mReal);
    presentation.Redraw(bottomRight.mReal);
    EXPECT_TRUE(screen.shown.empty()) << "shown once the outer draw ends";
    topLeft.EndDraw();

    // The parts come in the order of the redraws, and topLeft's area appears once although its own
    // draw encloses a redraw of the same area.
    EXPECT_EQ(screen.shown, (std::vector<PegRect>{topLeft.mReal, bottomRight.mReal}));
    EXPECT_EQ(middle.draws, 0) << "the area between them is not drawn";
    EXPECT_EQ(bottomRight.draws, 1);
    EXPECT_EQ(screen.GetDisplayRow(260)[470], PegRGB(0, 255, 255));
    EXPECT_TRUE(displayShowsTheDrawing());
}

TEST_F(PegShownPartsTest, APlainRedrawIsShownOnceAndTooManyPartsShowTheWholeArea)
{
    presentation.Redraw(middle.mReal);
    EXPECT_EQ(screen.shown, (std::vector<PegRect>{middle.mReal}));

    // Parts in a row with gaps between them, more than are kept.
    screen.shown.clear();
    topLeft.BeginDraw();
    // The loop includes kMaxParts itself, so it makes one part more than the limit. Each part is 4
    // wide at a step of 20: columns 40 to 43, then 60 to 63, so no two touch.
    for (std::size_t i = 0; i <= PegScreen::kMaxParts; ++i) presentation.Redraw(PegRect::Sized(40 + int(i) * 20, 40, 4, 4));
    topLeft.EndDraw();
    ASSERT_EQ(screen.shown.size(), 1u);
    // The single area starts at 0, 0 because topLeft opened the draw, and ends with the last part,
    // at column 40 + kMaxParts * 20 + 3 and row 40 + 3.
    EXPECT_EQ(screen.shown[0], PegRect(0, 0, 40 + int(PegScreen::kMaxParts) * 20 + 3, 43));
    EXPECT_TRUE(displayShowsTheDrawing());
}

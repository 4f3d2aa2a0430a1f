// Drawing with the kit: a tree of things drawn through the presentation manager (first child
// on top, children clipped to their parents), the primitives with their fill flags, bitmaps
// with transparency and draw flags, both built-in fonts; one golden dump of the screen. Only
// the invalidated area reaches the display buffer.
#include "platform/peg/PegTesting.h"

#include "platform/peg/PegWindow.h"

using namespace peg_testing;

namespace {

// Draws every primitive once inside its rectangle.
class Primitives : public PegThing {
public:
    explicit Primitives(const PegRect& rect) : PegThing(rect) {}
    void Draw() override
    {
        BeginDraw();
        const int l = mReal.wLeft;
        const int t = mReal.wTop;
        Rectangle(mReal, PegColor(BLACK, PegRGB(230, 230, 230), CF_FILL), 1);
        Line(l + 5, t + 5, l + 60, t + 40, RED);
        Line(l + 5, t + 50, l + 60, t + 50, BLUE, 3);
        Line(l + 70, t + 5, l + 70, t + 55, GREEN, 2);
        Rectangle(PegRect::Sized(l + 80, t + 5, 40, 25), PegColor(BLUE, PegRGB(255, 200, 0), CF_FILL), 2);
        // Stripes under a translucent fill, and a shaded fill.
        for (int i = 0; i < 40; i += 8) Rectangle(PegRect::Sized(l + 130 + i, t + 5, 4, 25), PegColor(BLACK, BLACK, CF_FILL), 0);
        // The stripes must be down before this fill, or it would have nothing to show through.
        // They start at l + 130, 138, 146, 154 and 162 and are 4 wide, so bars and gaps alternate
        // across its 40 pixels.
        Rectangle(PegRect::Sized(l + 130, t + 5, 40, 25), PegColor(BLACK, WHITE, CF_FILL | CF_TRANSLUCENT), 0);
        Rectangle(PegRect::Sized(l + 180, t + 5, 40, 25), PegColor(BLACK, PegRGB(0, 160, 255), CF_FILL | CF_SHADED), 1);
        Ellipse(PegRect::Sized(l + 80, t + 35, 50, 30), PegColor(RED, PegRGB(255, 255, 160), CF_FILL), 2);
        Ellipse(PegRect::Sized(l + 140, t + 35, 30, 30), PegColor(BLACK, BLACK, CF_NONE), 1);
        DrawText(PegPoint{std::int16_t(l + 5), std::int16_t(t + 70)}, "Quick brown fox 0123 \x80\xC4\xE9", PegColor(BLACK, WHITE, CF_NONE),
                 &PegFont13);
        DrawText(PegPoint{std::int16_t(l + 5), std::int16_t(t + 86)}, "Jumps over: Ag", PegColor(WHITE, PegRGB(0, 90, 0), CF_FILL),
                 &PegFont16);
        EndDraw();
    }
};

// Draws three copies of a picture: plain, with a shadow and greyed.
class Pictures : public PegThing {
public:
    Pictures(const PegRect& rect, PegBitmap* bitmap) : PegThing(rect), m_bitmap(bitmap) {}
    void Draw() override
    {
        BeginDraw();
        Rectangle(mReal, PegColor(WHITE, WHITE, CF_FILL), 0);
        for (int i = 0; i < 3; ++i) {
            static constexpr std::uint8_t flags[3] = {BMD_PLAIN, BMD_SHADOW, BMD_GREYED};
            Bitmap(PegPoint{std::int16_t(mReal.wLeft + 4 + i * 24), std::int16_t(mReal.wTop + 4)}, m_bitmap, flags[i]);
        }
        EndDraw();
    }

private:
    // Not owned: the class does not free it, and the test destroys the bitmap itself. It has to
    // stay alive as long as Draw can still run.
    PegBitmap* m_bitmap;
};

// 16 x 16: a red ring on a white (transparent) ground, a blue square in the middle.
PegBitmap* ring()
{
    PegBitmap* b = PegBitmapPool::CreateBitmap(16, 16, 32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Doubling the coordinates puts the centre between pixels 7 and 8 without fractions,
            // so r is four times the squared distance, and the limits 100 and 225 stand for radii
            // of 5 and 7.5 pixels. At (1, 7) dx is -13 and dy is -1, so r is 170 and the pixel is
            // red; at (0, 7) r is 226 and it stays white.
            const int dx = 2 * x - 15;
            const int dy = 2 * y - 15;
            const int r = dx * dx + dy * dy;
            COLORVAL c = WHITE;
            if (r < 225 && r > 100) c = RED;
            if (x >= 6 && x <= 9 && y >= 6 && y <= 9) c = BLUE;
            b->Pixels32()[y * 16 + x] = c;
        }
    }
    b->uFlags = BMF_HAS_TRANS;
    b->dTransColor = WHITE;
    return b;
}

class PegDrawTest : public KitTest {};

}  // namespace

TEST_F(PegDrawTest, ATreeOfThingsDrawsAsTheGoldenDump)
{
    PegBitmap* picture = ring();
    // An 8-bit version through its own palette: index 0 transparent, 1 green, 2 magenta.
    PegBitmap* indexed = PegBitmapPool::CreateBitmap(16, 16, 8);
    // The other 253 entries are zero and unused, as the indices below are taken modulo 3. The
    // bitmap keeps a pointer to this local array, so it must not be drawn once the test has
    // returned.
    COLORVAL palette[256] = {WHITE, PegRGB(0, 150, 0), PegRGB(200, 0, 200)};
    // Row plus column modulo 3 gives diagonal stripes: i = 17 is row 1, column 1, so its index is
    // 2.
    for (int i = 0; i < 256; ++i) indexed->pStart[i] = static_cast<std::uint8_t>((i / 16 + i % 16) % 3);
    indexed->uFlags = BMF_HAS_TRANS | BMF_PALETTE;
    indexed->dTransColor = 0;
    indexed->pPalette = palette;

    Block back(PegRect(0, 0, 159, 99), PegRGB(255, 120, 120));
    auto* inner = new Block(PegRect(20, 20, 200, 60), BLUE);  // sticks out of its parent, which owns it
    // Rectangles include their right and bottom edges. Columns 160 to 179 between back and this
    // block stay free, so (170, 40) shows the background if inner, which reaches to 200, is cut at
    // 159.
    Block lower(PegRect(180, 10, 259, 69), GREEN);
    Block upper(PegRect(220, 40, 299, 99), PegRGB(255, 230, 0));
    Primitives primitives(PegRect(0, 110, 239, 219));
    Pictures pictures(PegRect(250, 110, 329, 135), picture);
    Pictures palettePictures(PegRect(250, 140, 329, 165), indexed);
    PegDialog dialog(PegRect(340, 10, 469, 100), "Dialog");
    dialog.Add(new Block(PegRect(350, 40, 459, 90), PegRGB(200, 255, 255)));
    back.Add(inner);
    presentation->Add(&back);
    presentation->Add(&lower);
    presentation->Add(&upper);  // on top of lower
    presentation->Add(&primitives);
    presentation->Add(&pictures);
    presentation->Add(&palettePictures);
    presentation->Add(&dialog);
    redraw();

    EXPECT_EQ(screen->readPixel(100, 40), BLUE);
    EXPECT_EQ(screen->readPixel(170, 40), WHITE) << "the child is clipped to its parent";
    EXPECT_EQ(screen->readPixel(240, 50), PegRGB(255, 230, 0)) << "the first child lies on top";
    EXPECT_EQ(screen->readPixel(250 + 4, 110 + 4), WHITE) << "transparent pixels are not drawn";
    EXPECT_TRUE(matchesGolden("tree", presentation->mReal));
    // What was drawn is shown.
    EXPECT_EQ(screen->GetDisplayRow(40)[100], BLUE);

    presentation->Remove(&dialog, false);
    // Both Pictures are still in the tree and hold these pointers, so no drawing may follow from
    // here.
    PegBitmapPool::DestroyBitmap(picture);
    PegBitmapPool::DestroyBitmap(indexed);
}

TEST_F(PegDrawTest, OnlyTheInvalidatedAreaReachesTheDisplayBuffer)
{
    Block block(PegRect(10, 10, 99, 99), RED);
    presentation->Add(&block, false);
    // Drawn, but not invalidated: the display keeps its pixels.
    screen->Invalidate(PegRect(10, 10, 19, 19));
    presentation->Draw();
    EXPECT_EQ(screen->GetDisplayRow(15)[15], RED);
    // (50, 50) is in the block but outside the invalidated square from 10 to 19, so neither buffer
    // changes there and both keep the black of a fresh screen.
    EXPECT_EQ(screen->GetDisplayRow(50)[50], BLACK);
    EXPECT_EQ(screen->GetDrawingRow(50)[50], BLACK) << "drawing is clipped to the invalidated area";
    EXPECT_FALSE(screen->HasInvalid());

    // A thing that draws on its own invalidates its clip rectangle.
    block.Draw();
    EXPECT_EQ(screen->GetDisplayRow(50)[50], RED);
    EXPECT_EQ(screen->GetDisplayRow(5)[5], BLACK);
    presentation->Remove(&block, false);
}

TEST_F(PegDrawTest, DrawingIntoABitmapLeavesTheScreenAlone)
{
    PegBitmap* target = PegBitmapPool::CreateBitmap(20, 10, 32);
    std::fill(target->Pixels32(), target->Pixels32() + 200, WHITE);
    // Covers the same area as the bitmap and is not added to the tree; it serves as the thing to
    // draw with.
    PegThing temporary(PegRect(0, 0, 19, 9), 0, 1);
    screen->BeginDraw(&temporary, target);
    temporary.Rectangle(PegRect(5, 2, 30, 30), PegColor(RED, RED, CF_FILL), 0);
    screen->EndDraw(target);
    // The index is row * 20 + column: 45 is the top left corner of the rectangle, 199 the last of
    // the 200 pixels. The rectangle reaches to (30, 30), so an uncut fill would run on into the
    // following rows and past the end of the buffer.
    EXPECT_EQ(target->Pixels32()[2 * 20 + 5], RED);
    EXPECT_EQ(target->Pixels32()[9 * 20 + 19], RED) << "clipped to the bitmap";
    EXPECT_EQ(target->Pixels32()[0], WHITE);
    EXPECT_EQ(screen->readPixel(5, 2), BLACK);
    PegBitmapPool::DestroyBitmap(target);
}

TEST_F(PegDrawTest, TheProductTableAndThePaletteFollowTheirRules)
{
    // The quotient is rounded down: 127 * 128 = 16256 gives 63, although 63.7 is nearer to 64. The
    // values sit at both ends and around the middle of the byte range.
    for (int x : {0, 1, 127, 128, 254, 255}) {
        for (int y : {0, 1, 127, 128, 254, 255}) EXPECT_EQ(PegScreen::Product(std::uint8_t(x), std::uint8_t(y)), x * y / 255);
    }
    EXPECT_EQ(screen->GetPaletteColor(0), BLACK);
    EXPECT_EQ(screen->GetPaletteColor(224), RED);
    EXPECT_EQ(screen->GetPaletteColor(255), WHITE);
    const std::uint8_t gray[3] = {10, 20, 30};
    screen->setPalette(7, 1, gray);
    EXPECT_EQ(screen->GetPaletteColor(7), PegRGB(10, 20, 30));
}

TEST_F(PegDrawTest, ACaptureCopiesTheDrawnPixelsOfTheRectangleCutToTheScreen)
{
    Block block(PegRect(470, 260, 479, 271), RED);
    presentation->Add(&block, false);
    redraw();
    PegCapture capture;
    screen->Capture(&capture, PegRect(465, 265, 500, 300));
    ASSERT_TRUE(capture.IsValid());
    // The screen ends at column 479 and row 271, which leaves 15 columns and 7 rows. Pixel 0 is
    // (465, 265), left of the block, and pixel 5 is column 470, the first one of the block.
    EXPECT_EQ(capture.Pos(), PegRect(465, 265, 479, 271));
    const PegBitmap* bitmap = capture.Bitmap();
    EXPECT_EQ(bitmap->uFlags, BMF_NATIVE);
    EXPECT_EQ(bitmap->uBitsPix, 32);
    EXPECT_EQ(bitmap->wWidth, 15);
    EXPECT_EQ(bitmap->wHeight, 7);
    EXPECT_EQ(bitmap->Pixels32()[0], WHITE);
    EXPECT_EQ(bitmap->Pixels32()[5], RED);
    // Starts right of column 479, so nothing is left after the cut, and the capture that was valid
    // before must become invalid.
    screen->Capture(&capture, PegRect(500, 0, 600, 10));
    EXPECT_FALSE(capture.IsValid()) << "off the screen: nothing";
    presentation->Remove(&block, false);
}

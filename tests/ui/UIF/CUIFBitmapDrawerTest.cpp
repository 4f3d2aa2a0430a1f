// The bitmap drawer's passes on small bitmaps and on the screen, its limits, and pasting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/peg/PegTesting.h"
#include "ui/UIF/CUIFBitmapDrawer.h"

using UIF::CUIFBitmapDrawer;

namespace {

// A 32-bit bitmap over pixels the test owns.
struct DrawerPicture {
    // The bitmap points into the vector, so the vector must not be resized. A copy of the struct
    // would still point at the pixels of the original.
    DrawerPicture(int width, int height, COLORVAL fill = 0) : pixels(std::size_t(width) * height, fill)
    {
        bitmap.wWidth = std::uint16_t(width);
        bitmap.wHeight = std::uint16_t(height);
        bitmap.uBitsPix = 32;
        bitmap.pStart = reinterpret_cast<std::uint8_t*>(pixels.data());
    }
    // Does not check the range; the caller must stay inside the bitmap.
    COLORVAL& at(int x, int y) { return pixels[std::size_t(y) * bitmap.wWidth + std::size_t(x)]; }
    // The pixels as rows of characters: '.' for 0, '#' for the colour, '?' for others.
    std::string rows(COLORVAL colour)
    {
        std::string out;
        for (int y = 0; y < bitmap.wHeight; ++y) {
            for (int x = 0; x < bitmap.wWidth; ++x) out += at(x, y) == 0 ? '.' : at(x, y) == colour ? '#' : '?';
            out += '/';
        }
        return out;
    }
    std::vector<COLORVAL> pixels;
    PegBitmap bitmap;
};

}  // namespace

TEST(CUIFBitmapDrawerTest, SmoothingSpreadsAPixelOverItsNeighboursAndKeepsTheBorder)
{
    DrawerPicture p(5, 5);
    p.at(2, 2) = 0x00FFFFFF;
    CUIFBitmapDrawer(&p.bitmap).smooth();
    // The pixel keeps 4/8 of itself and takes 1/8 from each of its four neighbours: 255 / 2 gives
    // 0x7F, and 255 / 8 gives 0x1F beside it. The exact values also show that the pass reads
    // unsmoothed pixels: with the results already written above and to the left, the centre would
    // come out at 0x87.
    EXPECT_EQ(p.at(2, 2), 0x007F7F7Fu);
    for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}}) EXPECT_EQ(p.at(x, y), 0x001F1F1Fu) << x << "," << y;
    EXPECT_EQ(p.at(1, 1), 0u);

    // The border, and bitmaps narrower than 3 pixels, stay as they are.
    for (int width : {1, 2}) {
        DrawerPicture narrow(width, 4, 0x00FFFFFF);
        narrow.at(0, 1) = 0x00102030;
        const auto before = narrow.pixels;
        CUIFBitmapDrawer(&narrow.bitmap).smooth();
        EXPECT_EQ(narrow.pixels, before) << width;
    }
    // In a 3 x 3 bitmap only the centre is smoothed. An even colour stays 0x80 there, and just the
    // top byte is lost.
    DrawerPicture border(3, 3, 0xAA808080);
    CUIFBitmapDrawer(&border.bitmap).smooth();
    EXPECT_EQ(border.at(0, 0), 0xAA808080u);
    EXPECT_EQ(border.at(1, 1), 0x00808080u) << "results have top byte 0";
}

TEST(CUIFBitmapDrawerTest, LinesStepAlongTheLongerAxisAndAreCutAtTheEdges)
{
    const COLORVAL c = 0x00FF0000;
    // The line from (0,0) to (5,2) steps along x, and y is rounded from 0, 0.4, 0.8, 1.2, 1.6, 2
    // to 0, 0, 1, 1, 2, 2. Drawn backwards it must give the same pixels. The long line spans
    // 60000, more than a 16-bit signed value holds, so the difference needs a wider type.
    const struct {
        std::int16_t x0, y0, x1, y1;
        const char* rows;
    } cases[] = {
        {0, 0, 0, 0, "#...../....../....../"},
        {-5, 0, 5, 0, "######/....../....../"},
        {0, 0, 5, 2, "##..../..##../....##/"},
        {5, 2, 0, 0, "##..../..##../....##/"},
        {1, 2, 1, -30, ".#..../.#..../.#..../"},
        {-30000, 1, 30000, 1, "....../######/....../"},
    };
    for (const auto& k : cases) {
        DrawerPicture p(6, 3);
        CUIFBitmapDrawer(&p.bitmap).drawLine(k.x0, k.y0, k.x1, k.y1, c);
        EXPECT_EQ(p.rows(c), k.rows) << k.x0 << "," << k.y0 << " to " << k.x1 << "," << k.y1;
    }
}

TEST(CUIFBitmapDrawerTest, OutlineBlendsByTheColoursTopByte)
{
    const COLORVAL key = 0x00000080;
    DrawerPicture p(4, 4, 0x00C8C8C8);
    p.at(1, 1) = key;
    // The first colour goes to the neighbours above and to the left of the key, the second to
    // those below and to the right. A top byte above 0 is the share of the old pixel that stays:
    // 0x80 keeps 128 / 255 of it.
    CUIFBitmapDrawer(&p.bitmap).outline(key, 0x00FFFFFF, 0x80000000);
    EXPECT_EQ(p.at(0, 0), 0x00FFFFFFu) << "top byte 0 writes the colour";
    EXPECT_EQ(p.at(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(p.at(0, 1), 0x00FFFFFFu);
    EXPECT_EQ(p.at(1, 1), key);
    // 200 * 128 / 255 = 100 (+ 0 of black).
    EXPECT_EQ(p.at(2, 1), 0x00646464u);
    EXPECT_EQ(p.at(1, 2), 0x00646464u);
    EXPECT_EQ(p.at(2, 2), 0x00646464u);
    EXPECT_EQ(p.at(3, 3), 0x00C8C8C8u);
}

TEST(CUIFBitmapDrawerTest, EdgePassesNeverChangeKeysOrKeptColours)
{
    // The keys lie side by side and the kept colour directly above the first. Each edge pass thus
    // meets a pixel it must leave alone: the second key to the right of the first, and the kept
    // one above it.
    const COLORVAL k1 = 1, k2 = 2, keep = 3, ul = 0x00AAAAAA, lr = 0x00555555;
    DrawerPicture p(5, 5, 9);
    p.at(2, 2) = k1;
    p.at(3, 2) = k2;
    p.at(2, 1) = keep;
    CUIFBitmapDrawer(&p.bitmap).shadeEdges(k1, k2, keep, keep, ul, lr);
    EXPECT_EQ(p.at(2, 2), k1);
    EXPECT_EQ(p.at(3, 2), k2);
    EXPECT_EQ(p.at(2, 1), keep) << "above the key, but kept";
    EXPECT_EQ(p.at(1, 2), ul);
    EXPECT_EQ(p.at(3, 1), ul);
    EXPECT_EQ(p.at(2, 3), lr);
    EXPECT_EQ(p.at(4, 2), lr);
    EXPECT_EQ(p.at(0, 0), 9u);

    // Lambdas without captures convert to plain function pointers, so passes with different
    // parameters can run in one loop.
    const struct {
        const char* name;
        void (*pass)(CUIFBitmapDrawer&);
        const char* rows;
    } passes[] = {
        {"upper left", [](CUIFBitmapDrawer& d) { d.edgeUpperLeft(1, 3, 0x00AAAAAA); }, "....../..#.../.#X.../....../"},
        {"lower right", [](CUIFBitmapDrawer& d) { d.edgeLowerRight(1, 3, 0x00AAAAAA); }, "....../..X#../..#.../....../"},
        {"upper left on white", [](CUIFBitmapDrawer& d) { d.edgeUpperLeftOnWhite(0x00AAAAAA); }, "....../..#.../.#X.../....../"},
        {"lower right 2", [](CUIFBitmapDrawer& d) { d.edgeLowerRight2(1, 2, 3, 3, 0x00AAAAAA); }, "....../..X#../..#.../....../"},
    };
    for (const auto& pass : passes) {
        DrawerPicture q(6, 4, 0x00FFFFFF);
        q.at(2, 1) = 1;
        // The upper left passes mark the pixels above and to the left of the key, so the key moves
        // down to (2,2). The lower right ones keep it at (2,1) and mark (3,1) and (2,2).
        if (std::string(pass.name) == "upper left" || std::string(pass.name) == "upper left on white") {
            q.at(2, 1) = 0x00FFFFFF;
            q.at(2, 2) = 1;
        }
        CUIFBitmapDrawer drawer(&q.bitmap);
        pass.pass(drawer);
        std::string rows;
        for (int y = 0; y < 4; ++y) {
            // X is any other value, here the key that must survive the pass.
            for (int x = 0; x < 6; ++x) rows += q.at(x, y) == 0x00FFFFFF ? '.' : q.at(x, y) == 0x00AAAAAA ? '#' : 'X';
            rows += '/';
        }
        EXPECT_EQ(rows, pass.rows) << pass.name;
    }

    DrawerPicture r(3, 1, 5);
    CUIFBitmapDrawer(&r.bitmap).replaceColor(5, 6);
    EXPECT_EQ(r.pixels, (std::vector<COLORVAL>{6, 6, 6}));
}

TEST(CUIFBitmapDrawerTest, EmptyBitmapsGiveADrawerThatDoesNothing)
{
    PegBitmap empty;
    // A width alone is not enough: without height and pixels the drawer is empty, and its passes
    // must return without touching memory.
    empty.wWidth = 10;
    CUIFBitmapDrawer drawer(&empty);
    EXPECT_EQ(drawer.height(), 0);
    drawer.smooth();
    drawer.drawLine(0, 0, 5, 5, 1);
    // 1000 is the largest size accepted on either side; the death test below takes 1001.
    DrawerPicture accepted(1000, 1000);
    EXPECT_EQ(CUIFBitmapDrawer(&accepted.bitmap).width(), 1000);
}

TEST(CUIFBitmapDrawerDeathTest, MoreThanAThousandPixelsOrNoBitmapIsAFailedCheck)
{
    DrawerPicture wide(1001, 1);
    DrawerPicture high(1, 1001);
    // Each statement runs in a child process, so the failed check does not end the test program.
    // The pattern is a regular expression, hence the escaped bracket.
    EXPECT_DEATH(CUIFBitmapDrawer{&wide.bitmap}, "Assertion failed! \\(.*CUIFBitmapDrawer.cpp");
    EXPECT_DEATH(CUIFBitmapDrawer{&high.bitmap}, "Assertion failed! \\(.*CUIFBitmapDrawer.cpp");
    EXPECT_DEATH(CUIFBitmapDrawer{static_cast<PegBitmap*>(nullptr)}, "Assertion failed! \\(.*CUIFBitmapDrawer.cpp");
}

class CUIFBitmapDrawerScreenTest : public peg_testing::KitTest {};

TEST_F(CUIFBitmapDrawerScreenTest, AScreenRectangleIsClippedToTheScreen)
{
    // The screen is 480 x 272, so 470 to 479 and 260 to 271 are left, 10 x 12 pixels.
    CUIFBitmapDrawer part(screen.get(), PegRect(470, 260, 499, 299));
    EXPECT_EQ(part.width(), 10);
    EXPECT_EQ(part.height(), 12);
    // Coordinates count from the corner of the rectangle: (0,0) is (470,260) on the screen.
    part.drawLine(0, 0, 0, 0, 0x00123456);
    EXPECT_EQ(screen->GetDrawingRow(260)[470], 0x00123456u);

    const COLORVAL before = screen->GetDrawingRow(0)[0];
    CUIFBitmapDrawer outside(screen.get(), PegRect(500, 0, 600, 10));
    EXPECT_EQ(outside.width(), 0);
    // The colour to replace is the one at the screen's corner, so a drawer that wrongly fell back
    // to the whole screen would be noticed.
    outside.replaceColor(before, 1);
    outside.drawLine(0, 0, 10, 10, 1);
    EXPECT_EQ(screen->GetDrawingRow(0)[0], before);
}

TEST(CUIFBitmapDrawerTest, PastingCopiesOnlyWhatFallsInsideAndSkipsTransparentPixels)
{
    // Two 8-bit bitmaps: the source sticks out right and below.
    std::vector<std::uint8_t> to(16, 0), from = {1, 2, 3, 4, 5, 6};
    PegBitmap destination, source;
    destination.uBitsPix = source.uBitsPix = 8;
    destination.wWidth = destination.wHeight = 4;
    destination.pStart = to.data();
    source.wWidth = 3;
    source.wHeight = 2;
    source.pStart = from.data();
    source.uFlags = BMF_HAS_TRANS;
    source.dTransColor = 2;
    // At (2,3) only the first two pixels of the upper source row fall inside: 1 is written at
    // index 14, and 2 is transparent and leaves index 15 at 0.
    CUIFBitmapDrawer::pasteBitmap(&destination, 2, 3, &source);
    EXPECT_EQ(to, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    // A negative position cuts off the first column and row, so the copy starts with the 5 of the
    // second row.
    CUIFBitmapDrawer::pasteBitmap(&destination, -1, -1, &source);
    EXPECT_EQ(to[0], 5);
    EXPECT_EQ(to[1], 6);

    // An 8-bit source with its own colours onto a 32-bit destination.
    const COLORVAL palette[256] = {0x00000011, 0x00000022, 0x00000033};
    DrawerPicture p(3, 1, 7);
    std::vector<std::uint8_t> indices = {0, 1, 2};
    PegBitmap eight;
    eight.uBitsPix = 8;
    eight.wWidth = 3;
    eight.wHeight = 1;
    eight.pStart = indices.data();
    eight.pPalette = palette;
    eight.uFlags = BMF_HAS_TRANS;
    // For an 8-bit source this is an index and not a colour. Index 0 becomes 0x11 at x 1, index 1
    // is skipped at x 2, and index 2 falls outside.
    eight.dTransColor = 1;
    CUIFBitmapDrawer::pasteBitmap(&p.bitmap, 1, 0, &eight);
    EXPECT_EQ(p.pixels, (std::vector<COLORVAL>{7, 0x11, 7}));
}

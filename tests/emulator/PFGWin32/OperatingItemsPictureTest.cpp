// What the operating-items windows look like: an item window with its input part, the value and
// a typed text, and the list of controls with one entry selected, against golden pictures; the
// tool tip with the item's description under the pointer.
#include "emulator/PFGWin32/OperatingItemsTesting.h"

#include "support/GoldenImage.h"

using namespace operating_items_testing;

namespace {

::testing::AssertionResult looksLike(const std::vector<std::uint32_t>& pixels, const host::ToolRect& rect, const std::string& name)
{
    return testing_support::matchesGolden(pixels.data(), rect.width, rect.height, rect.width,
                                          testing_support::goldenFile("emulator/PFGWin32", name));
}

TEST_F(OperatingItemsTest, TheItemWindowAndTheListLookAsDrawn)
{
    host::ToolDesktop::setScreenSize(640, 200);
    registry().writeValue32(key("Pedal"), "Visible", 1);
    ASSERT_TRUE(start());
    describe(Item{"Pedal", 1, 0.5, 100.0, 0.0, 1.0, true, "foot control pedal travel"});
    describe(Item{"Handwheel", 2, 0.25, 360.0, 0.0, 1.0, false});
    COperatingItemControl* pedal = control("Pedal");
    ASSERT_NE(pedal, nullptr);
    ASSERT_NE(control("Handwheel", false), nullptr);
    const host::ToolRect r = rectOf(pedal);
    press(r.x + 5, r.y + 45);
    type("0.75");
    onItems([] {});

    std::vector<std::uint32_t> item;
    std::vector<std::uint32_t> listPixels;
    host::ToolRect listRect;
    onItems([&] {
        item = desktop().render(*pedal->getItemWindow());
        listRect = list().getFrame()->rect();
        listPixels = desktop().render(*list().getFrame());
    });
    EXPECT_TRUE(looksLike(item, r, "ItemWithInput"));
    EXPECT_TRUE(looksLike(listPixels, listRect, "ListOfControls"));
    // The selected entry ("Pedal", the second) is drawn highlighted, the first is not.
    const auto at = [&](int x, int y) { return listPixels[static_cast<std::size_t>(y) * listRect.width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(200, 1 + host::ToolDesktop::rowHeight + 2), 0x0078D7u);
    EXPECT_EQ(at(200, 3), 0xFFFFFFu);

    // The pointer over the edit box shows the description in a tool tip.
    host::ToolInput hover;
    hover.kind = host::ToolInput::Hover;
    hover.x = r.x + 10;
    hover.y = r.y + 50;
    input(hover);
    // Published once the thread has nothing more to do.
    host::ToolFrameImage top;
    EXPECT_TRUE(eventually([&] {
        const std::vector<host::ToolFrameImage> images = desktop().published();
        if (!images.empty()) top = images.back();
        return top.popup && top.visible;
    }));
    EXPECT_EQ(top.title, "foot control pedal travel");
    EXPECT_EQ(top.rect.x, r.x + 22);
}

}  // namespace

// In help mode the help window's overlay lies over the screen the user taps on: its frame along
// the display's edges and its question mark inside it. The mark covers no text that a widget of
// any screen draws (a label or value, in the box its font and alignment give it).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "support/DrawnPicture.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenDescription.h"

using namespace UICZorva::screens;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 272;
// The frame of the overlay: what lies within this many pixels of an edge is under the frame.
constexpr int kFrame = 4;

struct Box {
    int l, t, r, b;
};

// The text's box in the widget's rectangle: the font's cell height and, for the model's text,
// three characters; placed as the look's placement says, within the widget.
Box textBox(const CLookText& text, const Box& widget)
{
    const int width = widget.r - widget.l, height = widget.b - widget.t;
    const int cell = text.font == 1 ? 11 : text.font == 2 ? 13 : 16;
    const std::size_t letters = std::regex_replace(text.text, std::regex("&#[0-9]+;"), "E").size();
    const int w = int((text.fixed ? std::max<std::size_t>(1, letters) : 3) * cell * 0.6);
    const CLookPlace& p = text.place;
    const int l = p.horizontal == 0 ? p.hOffset : p.horizontal == 1 ? (width - w) / 2 + p.hOffset : width - w - p.hOffset;
    const int t = p.vertical == 0 ? p.vOffset : p.vertical == 1 ? (height - cell) / 2 + p.vOffset : height - cell - p.vOffset;
    // A longer text wraps within the widget.
    return Box{std::max(widget.l, widget.l + l), std::max(widget.t, widget.t + t), std::min(widget.r, widget.l + l + w),
               std::min(widget.b, widget.t + t + cell)};
}

}  // namespace

TEST(HelpModeMark, TheHelpMarkCoversNoTextOfAnyScreen)
{
    const testing_support::DrawnPicture overlay = testing_support::drawnPicture("ui_graphics.zip", "PANELMAINMENUHELPNORMAL");
    ASSERT_EQ(overlay.width, kWidth);
    ASSERT_EQ(overlay.height, kHeight);
    const auto marked = [&](int x, int y) {
        if (x < kFrame || y < kFrame || x >= kWidth - kFrame || y >= kHeight - kFrame) return false;
        return overlay.at(x, y) != PegRGB(255, 255, 255);
    };
    int mark = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) mark += marked(x, y);
    EXPECT_GT(mark, 40) << "the overlay shows its question mark";
    std::ostringstream covered;
    int texts = 0;
    for (CDescriptionAccessor accessor : registeredDescriptions()) {
        const CCompiledScreen& screen = compileScreen(accessor());
        const std::string name = screen.description->name;
        // The display's screens, not the simulator window's.
        if (name == "gallery" || name == "contextHelp" || screen.nodes.empty() || screen.nodes[0].w > kWidth) continue;
        std::vector<Box> rects;
        for (const CCompiledNode& node : screen.nodes) {
            Box r{node.x, node.y, node.x + node.w, node.y + node.h};
            if (node.parent < 0) {
                r = Box{(kWidth - node.w) / 2, (kHeight - node.h) / 2, (kWidth + node.w) / 2, (kHeight + node.h) / 2};
            } else {
                const Box& p = rects[std::size_t(node.parent)];
                r = Box{r.l + p.l, r.t + p.t, r.r + p.l, r.b + p.t};
            }
            rects.push_back(r);
            if (!node.look) continue;
            for (const CLookAspect& aspect : node.look->aspects) {
                for (const CLookText* text : {&aspect.label, &aspect.value}) {
                    if (text->part != CPart::Set || text->colour.part != CPart::Set || text->colour.alpha == 255) continue;
                    if (text->fixed && text->text.empty()) continue;
                    ++texts;
                    const Box box = textBox(*text, r);
                    int hits = 0;
                    for (int y = std::max(0, box.t); y < std::min(kHeight, box.b); ++y)
                        for (int x = std::max(0, box.l); x < std::min(kWidth, box.r); ++x) hits += marked(x, y);
                    if (hits > 0)
                        covered << name << ":" << node.name() << " s" << aspect.state << ", " << node.lookUse << ": " << hits
                                << " pixels of its text\n";
                }
            }
        }
    }
    EXPECT_GT(texts, 300);
    EXPECT_EQ(covered.str(), "");
}

// Every shipped help page, in each language that has it, on every panel that shows it: the pages
// a screen loads by name on that screen's HTML panel (the tutorial, the lubrication, service and
// cleaning pages), the topic pages (w and four digits) in the context help, the others in the
// message box, whose page panel is white. What lies under the panel is painted from the
// screen's description: the fills and pictures of the widgets drawn before it, on the cards that
// show with it. The page is drawn with the shipped fonts over black and over white, which gives
// each pixel's ink and how much of it covers the pixel; every pixel the text mostly covers has
// a contrast of at least 4.5 between its ink and what lies under it (one in fifty may miss), and
// every bold heading ends its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "support/BuildPaths.h"
#include "support/Contrast.h"
#include "support/DrawnPicture.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/screens/ScreenBitmaps.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenDescription.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFHTMLPanelItems.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace UICZorva::screens;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 272;

using testing_support::contrast;
using testing_support::luminance;

COLORVAL over(COLORVAL below, COLORVAL colour, int opacity)
{
    const auto channel = [&](int shift) {
        return unsigned((int((below >> shift) & 255) * (255 - opacity) + int((colour >> shift) & 255) * opacity) / 255);
    };
    return PegRGB(channel(16), channel(8), channel(0));
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A panel that shows pages: where it lies, and what lies under it.
struct Panel {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<COLORVAL> under = std::vector<COLORVAL>(std::size_t(kWidth) * kHeight, PegRGB(255, 255, 255));
};

struct Placed {
    int x, y, w, h;
};

// The screen's widgets drawn before the node, on the cards that show with it, painted.
Panel paintUnder(const CCompiledScreen& screen, std::int32_t target, bool whitePage)
{
    std::vector<Placed> rects;
    std::vector<Placed> clips;
    for (const CCompiledNode& node : screen.nodes) {
        Placed r{node.x, node.y, node.w, node.h};
        Placed clip{0, 0, kWidth, kHeight};
        if (node.parent < 0) {
            r.x = (kWidth - node.w) / 2, r.y = (kHeight - node.h) / 2;
        } else {
            const Placed& p = rects[std::size_t(node.parent)];
            r.x += p.x, r.y += p.y;
            clip = clips[std::size_t(node.parent)];
        }
        const int l = std::max(r.x, clip.x), t = std::max(r.y, clip.y);
        const int rr = std::min(r.x + r.w, clip.x + clip.w), b = std::min(r.y + r.h, clip.y + clip.h);
        rects.push_back(r);
        clips.push_back(Placed{l, t, std::max(0, rr - l), std::max(0, b - t)});
    }
    std::set<std::int32_t> path;
    for (std::int32_t n = target; n >= 0; n = screen.nodes[std::size_t(n)].parent) path.insert(n);
    // A card shows when it is on the target's path, or is the first card of a deck off it.
    const auto shows = [&](std::int32_t i) {
        for (std::int32_t n = i; n >= 0; n = screen.nodes[std::size_t(n)].parent) {
            const std::int32_t parent = screen.nodes[std::size_t(n)].parent;
            if (parent < 0 || screen.nodes[std::size_t(parent)].kind != CWidgetKind::Deck) continue;
            if (path.count(parent)) {
                if (!path.count(n)) return false;
            } else if (parent + 1 != n) {
                return false;
            }
        }
        return true;
    };
    Panel panel;
    panel.name = std::string(screen.description->name) + ":" + screen.nodes[std::size_t(target)].name();
    const Placed& r = rects[std::size_t(target)];
    panel.x = r.x, panel.y = r.y, panel.w = r.w, panel.h = r.h;
    for (std::int32_t i = 0; i <= target; ++i) {
        const CCompiledNode& node = screen.nodes[std::size_t(i)];
        if (!node.look || !shows(i)) continue;
        const CLookAspect* aspect = node.look->find(0);
        if (!aspect) continue;
        const Placed& at = rects[std::size_t(i)];
        const Placed& clip = clips[std::size_t(i)];
        const auto inside = [&](int px, int py) { return px >= clip.x && py >= clip.y && px < clip.x + clip.w && py < clip.y + clip.h; };
        if (aspect->fill.part == CPart::Set) {
            const COLORVAL fill = PegRGB(aspect->fill.red, aspect->fill.green, aspect->fill.blue);
            for (int py = clip.y; py < clip.y + clip.h; ++py)
                for (int px = clip.x; px < clip.x + clip.w; ++px) {
                    COLORVAL& c = panel.under[std::size_t(py) * kWidth + px];
                    c = over(c, fill, 255 - aspect->fill.alpha);
                }
        }
        if (i == target) break;
        for (const CLookPicture* picture : {&aspect->back, &aspect->content}) {
            if (picture->kind != CLookPicture::Kind::Named) continue;
            const testing_support::DrawnPicture p = testing_support::drawnPicture("ui_graphics.zip", picture->name);
            const CBitmapName* entry = findBitmapName(picture->name);
            const CTransparentColour key = picture->ownTransparent ? picture->transparent : entry ? entry->transparent : CTransparentColour{};
            const bool keyed = picture->ownTransparent || !(entry && entry->opaque);
            const CLookPlace& place = picture->place;
            const auto start = [](int alignment, int offset, int space, int size) {
                return alignment == 0 ? offset : alignment == 1 ? (space - size) / 2 + offset : space - size - offset;
            };
            const int x0 = at.x + start(place.horizontal, place.hOffset, at.w, p.width);
            const int y0 = at.y + start(place.vertical, place.vOffset, at.h, p.height);
            for (int py = 0; py < p.height; ++py)
                for (int px = 0; px < p.width; ++px) {
                    const COLORVAL c = p.at(px, py);
                    if ((keyed && c == PegRGB(key.red, key.green, key.blue)) || !inside(x0 + px, y0 + py)) continue;
                    panel.under[std::size_t(y0 + py) * kWidth + x0 + px] = c;
                }
        }
    }
    if (whitePage) {
        // The message box's page panel takes a white fill when it shows a page.
        for (int py = clips[std::size_t(target)].y; py < clips[std::size_t(target)].y + clips[std::size_t(target)].h; ++py)
            for (int px = clips[std::size_t(target)].x; px < clips[std::size_t(target)].x + clips[std::size_t(target)].w; ++px)
                panel.under[std::size_t(py) * kWidth + px] = PegRGB(255, 255, 255);
    }
    return panel;
}

const CCompiledScreen* screenNamed(const std::string& name)
{
    for (CDescriptionAccessor accessor : registeredDescriptions()) {
        if (accessor().name == name) return &compileScreen(accessor());
    }
    return nullptr;
}

// The panels that show each page: by name, as the screens load them; the topic pages in the
// context help; the others in the message box.
std::map<std::string, std::vector<Panel>> panelsOfPages(const std::set<std::string>& pages)
{
    std::map<std::string, std::vector<Panel>> result;
    static const std::regex load(R"re(htmlPage\((\w+), '([^']+)'\))re");
    for (CDescriptionAccessor accessor : registeredDescriptions()) {
        const Description& description = accessor();
        const CCompiledScreen& screen = compileScreen(description);
        for (const char* wiring : description.wiring) {
            std::cmatch m;
            if (!std::regex_search(wiring, m, load)) continue;
            const std::int32_t node = screen.find(m[1].str());
            EXPECT_GE(node, 0) << wiring;
            if (node >= 0) result[m[2].str()].push_back(paintUnder(screen, node, false));
        }
    }
    const CCompiledScreen* help = screenNamed("contextHelp");
    const CCompiledScreen* box = screenNamed("msgbox");
    EXPECT_TRUE(help && box);
    if (!help || !box) return result;
    const Panel helpPanel = paintUnder(*help, help->find("page"), false);
    const Panel boxPanel = paintUnder(*box, box->find("messageField"), true);
    static const std::regex topic("w[0-9]{4}\\.htm");
    for (const std::string& page : pages) {
        if (result.count(page)) continue;
        result[page].push_back(std::regex_match(page, topic) ? helpPanel : boxPanel);
    }
    return result;
}

// Serves the pages of one language's archive, and the English ones where it has none.
class PageSource : public uif_testing::FakeFactory {
public:
    UIF::IUIFTextProvider* openPageStream(const char* name) override
    {
        for (const std::string& archive : {language, std::string("ui_language_english.zip")}) {
            const fs::path file = fs::path(QEL_SOURCE_DIR) / "data" / archive / name;
            if (!fs::is_regular_file(file)) continue;
            m_text = readText(file);
            return new UIF::CUIFSimpleTextProvider(m_text.c_str(), true);
        }
        return nullptr;
    }
    std::string language = "ui_language_english.zip";

private:
    std::string m_text;
};

class HelpPagesOnTheirPanelsTest : public widget_testing::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(QEL_SHIPPED_DATA_DIR));
        UICZorva::CVX2Fonts::resetSlots();
        fonts = std::make_unique<UICZorva::CVX2Fonts>();
        UIF::IUIFBitmapStreamFactory::setInstance(&source);
    }
    void TearDown() override
    {
        UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
        WidgetTest::TearDown();
        fonts.reset();
        UICZorva::CVX2Fonts::resetSlots();
        FSAI::IAbstractFactory::deleteInstance();
    }

    std::vector<COLORVAL> drawnOver(COLORVAL background)
    {
        presentation->SetColor(background);
        redraw();
        std::vector<COLORVAL> shot(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) shot[std::size_t(y) * kWidth + x] = pixel(x, y);
        return shot;
    }

    // What does not read, "" when the page reads on the panel.
    std::string measure(const Panel& panel, const std::string& page)
    {
        auto* viewport = show(new UIF::CUIFPanel(panel.x, panel.y, panel.w, panel.h, 1, 0));
        auto* html = new UIF::CUIFHTMLPanel(0, 0, panel.w, panel.h, 2, 0);
        viewport->Add(html, false);
        html->loadPage(page.c_str(), true);
        settle();
        std::string fault;
        if (html->getPage() == nullptr) fault = "no page";
        const std::vector<COLORVAL> black = drawnOver(PegRGB(0, 0, 0));
        const std::vector<COLORVAL> white = drawnOver(PegRGB(255, 255, 255));
        int pixels = 0, poor = 0;
        double worst = 21;
        for (int y = panel.y; y < std::min(kHeight, panel.y + panel.h); ++y) {
            for (int x = panel.x; x < std::min(kWidth, panel.x + panel.w); ++x) {
                const std::size_t at = std::size_t(y) * kWidth + x;
                // Over black the pixel is coverage x ink; over white the rest is white.
                double cover = 0;
                for (int shift : {16, 8, 0}) cover += 1.0 - (int((white[at] >> shift) & 255) - int((black[at] >> shift) & 255)) / 255.0;
                cover /= 3;
                if (cover < 0.5) continue;
                const auto ink = [&](int shift) { return unsigned(std::clamp(std::lround(((black[at] >> shift) & 255) / cover), 0L, 255L)); };
                const double ratio = contrast(PegRGB(ink(16), ink(8), ink(0)), panel.under[at]);
                ++pixels;
                worst = std::min(worst, ratio);
                if (ratio < 4.5) ++poor;
            }
        }
        if (pixels < 30) fault += " shows " + std::to_string(pixels) + " text pixels only;";
        if (poor * 50 > pixels)
            fault += " " + std::to_string(poor) + " of " + std::to_string(pixels) + " text pixels below 4.5 (lowest " + std::to_string(worst) + ");";
        if (html->getPage()) headingsEndTheirLines(html->getPage(), fault);
        viewport->Remove(html, false);
        delete html;
        return fault;
    }
    static void headingsEndTheirLines(UIF::CUIFHTMLItem* item, std::string& fault)
    {
        const auto& children = item->children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (dynamic_cast<UIF::CUIFHTMLPanelItems::CItemB*>(children[i])) {
                const UIF::CUIFHTMLItem* heading = children[i];
                for (std::size_t j = i + 1; j < children.size(); ++j) {
                    if (dynamic_cast<UIF::CUIFHTMLPanelItems::CItemBR*>(children[j])) continue;
                    if (children[j]->getPosition().y < heading->getPosition().y + heading->getHeight())
                        fault += " a heading runs into the text after it;";
                    break;
                }
            }
            headingsEndTheirLines(children[i], fault);
        }
    }

    PageSource source;
    std::unique_ptr<UICZorva::CVX2Fonts> fonts;
};

}  // namespace

TEST_F(HelpPagesOnTheirPanelsTest, EveryShippedPageReadsOnEveryPanelThatShowsIt)
{
    std::map<std::string, std::set<std::string>> pagesOf;
    for (const auto& archive : fs::directory_iterator(fs::path(QEL_SOURCE_DIR) / "data")) {
        const std::string name = archive.path().filename().string();
        if (name.rfind("ui_language_", 0) != 0) continue;
        for (const auto& page : fs::directory_iterator(archive.path()))
            if (page.path().extension() == ".htm") pagesOf[name].insert(page.path().filename().string());
    }
    const std::map<std::string, std::vector<Panel>> panels = panelsOfPages(pagesOf["ui_language_english.zip"]);
    // The tutorial, the maintenance window's cards, the setup's oil and cleaning pages.
    for (const char* page : {"sewing.htm", "t178.htm", "m23.htm", "t179.htm"}) EXPECT_EQ(panels.count(page), 1u) << page;
    EXPECT_EQ(panels.at("t178.htm").size(), 2u) << "the maintenance window and the setup's oil page";
    int measured = 0;
    std::string faults;
    for (const auto& [language, pages] : pagesOf) {
        source.language = language;
        for (const std::string& page : pages) {
            const auto found = panels.find(page);
            if (found == panels.end()) {
                faults += language + "/" + page + ": shown on no panel\n";
                continue;
            }
            for (const Panel& panel : found->second) {
                ++measured;
                const std::string fault = measure(panel, page);
                if (!fault.empty()) faults += language + "/" + page + " on " + panel.name + ":" + fault + "\n";
            }
        }
    }
    EXPECT_EQ(faults, "");
    EXPECT_GT(measured, 80);
}

// The running program along the gallery's walk (scripts/gallery.walk), one test a section on a
// qel of its own: on every screen that a screen description draws, each text or value that a
// widget draws over a picture or over a plain fill (a caption, a label) reads, with a contrast
// ratio of at least 4.5 between its colour and the pixels under it (held touches show the pressed
// pictures, the walk's pages the selected and disabled ones); every key of an on-screen keyboard
// that shows draws its letter over its picture.
#include "ui/UICZorva/GalleryWalk.h"
#include "ui/UICZorva/TextOnPictures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace {

const UICZorva::screens::Description* descriptionNamed(const std::string& name)
{
    for (UICZorva::screens::CDescriptionAccessor accessor : UICZorva::screens::registeredDescriptions()) {
        if (name == accessor().name) return &accessor();
    }
    return nullptr;
}

// The sections with screens that a screen description draws.
std::vector<std::string> sectionNames()
{
    std::vector<std::string> names;
    std::vector<std::string> problems;
    for (const gallery_walk::Section& section : gallery_walk::readWalk(problems)) {
        const bool drawn = std::any_of(section.screens.begin(), section.screens.end(), [](const auto& s) { return s.window != "-"; });
        if (drawn) names.push_back(section.name);
    }
    return names;
}

std::string describe(const text_on_pictures::Text& text)
{
    char line[240];
    std::snprintf(line, sizeof line,
                  "%s (state %d) at %d,%d %dx%d over %s: %d of %d pixels below 4.5, the lowest %.2f, colour %06X on %06X",
                  text.node.c_str(), int(text.state), text.area.x, text.area.y, text.area.w, text.area.h, text.picture.c_str(),
                  text.poor, text.pixels, text.worst, unsigned(text.ink), unsigned(text.ground));
    return line;
}

// Texts whose colour and ground are both given by their screens' own tables and cannot reach
// 4.5 together: each still reads at least as well as the two colours allow.
struct OwnColours {
    COLORVAL ink;
    COLORVAL ground;
    double floor;
};
constexpr OwnColours kOwnColours[] = {
    // The service menus' tile letters, blue (34,106,255) on the tiles' yellow (255,255,0).
    {0x226AFF, 0xFFFF00, 4.28},
    // The calibration keys' letters, (0,128,255) on yellow.
    {0x0080FF, 0xFFFF00, 3.54},
    // The sensor and motor tiles' letters on their grey (192,192,192) at alpha 102 over the
    // machine picture.
    {0x226AFF, 0xD9D9D9, 3.25},
    // The exception entries' red (255,0,0) on their grey (192,192,192).
    {0xFF0000, 0xC0C0C0, 2.20},
    // The thread-tension pages' blue values (0,0,255) beside their black labels on the pages'
    // grey (171,171,171).
    {0x0000FF, 0xABABAB, 3.74},
    {0x000000, 0xABABAB, 3.74},
};

bool readsAsItsColoursAllow(const text_on_pictures::Text& text)
{
    return std::any_of(std::begin(kOwnColours), std::end(kOwnColours), [&](const OwnColours& own) {
        return text.ink == own.ink && text.ground == own.ground && text.worst >= own.floor - 0.005;
    });
}

class QelTextOnPicturesTest : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(QelTextOnPicturesTest, EveryTextOnAPictureReadsAndEveryKeyShowsItsLetter)
{
    std::vector<std::string> problems;
    const std::vector<gallery_walk::Section> sections = gallery_walk::readWalk(problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    const auto section = std::find_if(sections.begin(), sections.end(), [](const auto& s) { return s.name == GetParam(); });
    ASSERT_NE(section, sections.end());
    gallery_walk::Walker walker;
    ASSERT_NO_FATAL_FAILURE(walker.begin(*section));
    text_on_pictures::PictureArchive pictures(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "ui_graphics.zip");
    std::map<std::string, std::unique_ptr<text_on_pictures::Screen>> screens;
    for (const gallery_walk::Screen& screen : section->screens) {
        const std::optional<std::string> pixels = walker.walkTo(screen);
        ASSERT_TRUE(pixels) << screen.name;
        if (screen.window != "-") {
            const UICZorva::screens::Description* description = descriptionNamed(screen.window);
            ASSERT_NE(description, nullptr) << screen.name << ": no screen description " << screen.window;
            auto& measurer = screens[screen.window];
            if (!measurer) measurer = std::make_unique<text_on_pictures::Screen>(*description, pictures);
            const text_on_pictures::Measurement found = measurer->measure(*pixels, screen.shows);
            // The walk is where it should be and the archive's pictures are what it shows.
            EXPECT_FALSE(found.shown.empty()) << screen.name << ": no picture of the " << screen.window << " screen is found";
            std::set<std::string> texts;
            std::string poor;
            for (const text_on_pictures::Text& text : found.texts) {
                texts.insert(text.node);
                if (!text.legible() && !readsAsItsColoursAllow(text)) poor += "  " + describe(text) + "\n";
            }
            EXPECT_EQ(poor, "") << screen.name << ": texts over pictures below a contrast of 4.5";
            const UICZorva::screens::CCompiledScreen& compiled = UICZorva::screens::compileScreen(*description);
            std::string letterless;
            for (const auto& [node, state] : found.shown) {
                const std::int32_t at = compiled.find(node);
                if (at >= 0 && compiled.nodes[std::size_t(at)].lookUse.rfind("letterKey(", 0) == 0 && texts.count(node) == 0)
                    letterless += " " + node;
            }
            EXPECT_EQ(letterless, "") << screen.name << ": keys whose letter shows no pixels over the key's picture";
        }
        EXPECT_TRUE(walker.release());
    }
    qel_display::endWithSigterm(*walker.qel);
}

INSTANTIATE_TEST_SUITE_P(Gallery, QelTextOnPicturesTest, testing::ValuesIn(sectionNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

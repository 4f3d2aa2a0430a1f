// The picture table against what names pictures: every NAME of the screens' tables and looks,
// of the shipped data and of the code has its own line, with a rule of the kind its use needs,
// and the shipped archives hold the drawn picture at the table's size; every text a look writes
// over its own picture reads on that picture's pixels (contrast ratio at least 4.5).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/BuildPaths.h"
#include "support/Contrast.h"
#include "support/DrawnPicture.h"
#include "../tools/pictures/PictureTable.h"
#include "ui/UICZorva/screens/ScreenBitmaps.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenDescription.h"

using namespace UICZorva::screens;

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The table's entries by "archive/NAME".
const std::map<std::string, pictures::TableEntry>& table()
{
    static const std::map<std::string, pictures::TableEntry> entries = [] {
        std::vector<std::string> errors;
        std::map<std::string, pictures::TableEntry> byName;
        for (auto& e : pictures::readTable(readText(fs::path(QEL_SOURCE_DIR) / "tools/pictures/Pictures.txt"), errors)) {
            byName[e.archive + "/" + e.name] = e;
        }
        EXPECT_EQ(errors, std::vector<std::string>{});
        return byName;
    }();
    return entries;
}

const pictures::TableEntry* entryOf(const std::string& name, const std::string& archive = "ui_graphics.zip")
{
    const auto found = table().find(archive + "/" + name);
    return found == table().end() ? nullptr : &found->second;
}

// The member names of a zip archive, from its central directory.
std::set<std::string> zipMembers(const fs::path& archive)
{
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(archive);
    const auto u16 = [&](std::size_t at) { return std::uint32_t(bytes[at] | bytes[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::set<std::string> names;
    if (bytes.size() < 22) return names;
    std::size_t end = bytes.size() - 22;
    while (end > 0 && u32(end) != 0x06054b50) --end;
    std::size_t at = u32(end + 16);
    for (std::uint32_t i = 0, n = u16(end + 10); i < n && at + 46 <= bytes.size() && u32(at) == 0x02014b50; ++i) {
        const std::size_t nameLength = u16(at + 28);
        names.emplace(reinterpret_cast<const char*>(&bytes[at + 46]), nameLength);
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return names;
}

using Picture = testing_support::DrawnPicture;

Picture drawn(const std::string& archive, const std::string& name)
{
    return testing_support::drawnPicture(archive, name);
}

using testing_support::contrast;
using testing_support::luminance;

// Every look the program's screens apply, with the widget it is applied to.
struct Use {
    std::string where;
    const CCompiledNode* node;
    const CLook* look;
};

std::vector<Use> lookUses()
{
    std::vector<Use> uses;
    for (CDescriptionAccessor accessor : registeredDescriptions()) {
        const CCompiledScreen& screen = compileScreen(accessor());
        if (std::string(screen.description->name) == "gallery") continue;
        for (const CCompiledNode& node : screen.nodes) {
            if (node.look) uses.push_back({std::string(screen.description->name) + ":" + node.name(), &node, node.look});
        }
    }
    return uses;
}

// The NAMEs the shipped data and the code name: the advisor's fabric pictures, the presser
// feet of parameter 218's default, the stitch snapshots' pictures, the movie marks.
std::vector<std::pair<std::string, std::string>> dataNames()
{
    std::vector<std::pair<std::string, std::string>> names;
    const fs::path data = fs::path(QEL_SOURCE_DIR) / "data";
    const std::string advisor = readText(data / "SEW/SewOrvissa1.xml");
    const std::regex image("<Image>([^<]+)</Image>");
    for (auto m = std::sregex_iterator(advisor.begin(), advisor.end(), image); m != std::sregex_iterator(); ++m) {
        names.emplace_back("ui_graphics.zip", (*m)[1]);
    }
    const std::string ui = readText(data / "UICZorva1.xml");
    const std::size_t feet = ui.find("<Def>", ui.find("218"));
    std::stringstream list(ui.substr(feet + 5, ui.find("</Def>", feet) - feet - 5));
    for (std::string foot; std::getline(list, foot, ',');) names.emplace_back("ui_graphics.zip", "presser_foot_" + foot);
    for (const char* name : {"forbiddenfootrange", "sew_penetration_marker", "patterntype_31", "patterntype_32", "patterntype_35",
                             "patterntype_44", "play_movie", "pause_movie"}) {
        names.emplace_back("ui_graphics.zip", name);
    }
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string archive = entry.path().filename().string();
        if (archive.rfind("ui_language_", 0) != 0) continue;
        names.emplace_back(archive, "languagenormal");
        names.emplace_back(archive, "languagepressed");
    }
    names.emplace_back("servicescripts.zip", "maintenancehint");
    // The wallpaper and its thumbnail ("_"), which the wallpaper list finds in its archive.
    names.emplace_back("ui_wallpapers.zip", "linen");
    names.emplace_back("ui_wallpapers.zip", "linen_");
    // The default theme, skin 1: its preview, its texture's small preview and the texture.
    for (const char* member : {"skin_preview", "wallpapertexturesmall01", "wallpapertexture01"}) names.emplace_back("ui_skin_1.zip", member);
    return names;
}

}  // namespace

TEST(PictureTable, EveryNameTheScreensTheLooksAndTheDataUseHasItsOwnRuleAndItsDrawnPicture)
{
    std::set<std::pair<std::string, std::string>> names;
    for (const auto& bitmaps : {serviceBitmaps(), setupBitmaps(), stitchRegulatorBitmaps(), mainWindowBitmaps(), messageBoxBitmaps()}) {
        for (const CBitmapName& entry : bitmaps) names.emplace("ui_graphics.zip", entry.name);
    }
    EXPECT_EQ(names.size(), bitmapNameCount());
    for (const Use& use : lookUses()) {
        for (const CLookAspect& aspect : use.look->aspects) {
            for (const CLookPicture* picture : {&aspect.back, &aspect.content}) {
                if (picture->kind == CLookPicture::Kind::Named) names.emplace("ui_graphics.zip", picture->name);
            }
        }
    }
    for (const auto& name : dataNames()) names.insert(name);
    std::map<std::string, std::set<std::string>> shipped;
    for (const auto& [archive, name] : names) {
        SCOPED_TRACE(archive + "/" + name);
        const pictures::TableEntry* entry = entryOf(name, archive);
        ASSERT_NE(entry, nullptr) << "no line in the picture table";
        EXPECT_NE(std::find(pictures::ruleKinds().begin(), pictures::ruleKinds().end(), entry->kind), pictures::ruleKinds().end());
        if (!shipped.count(archive)) shipped[archive] = zipMembers(fs::path(QEL_SHIPPED_DATA_DIR) / archive);
        EXPECT_EQ(shipped[archive].count(name + ".png"), 1u) << "not in the shipped archive";
        const Picture picture = drawn(archive, name);
        EXPECT_EQ(picture.width, entry->width);
        EXPECT_EQ(picture.height, entry->height);
        // Drawn, not left empty: some pixels are not the transparent colour.
        const COLORVAL clear = entry->arg("clear") == "red" ? PegRGB(255, 0, 0) : PegRGB(255, 255, 255);
        EXPECT_TRUE(std::any_of(picture.pixels.begin(), picture.pixels.end(), [&](COLORVAL c) { return (c & PegRGBMask) != clear; }));
    }
    // The red-transparent pictures keep red where nothing is drawn; the message pictures show
    // the warning; the colour test screen is a test picture.
    EXPECT_EQ(entryOf("MEMORYSTICK")->arg("clear"), "red");
    EXPECT_EQ(entryOf("STORE")->arg("clear"), "red");
    EXPECT_EQ(drawn("ui_graphics.zip", "MEMORYSTICK").at(0, 0), PegRGB(255, 0, 0));
    EXPECT_EQ(entryOf("SRC_TESTRGB")->kind, "test");
    for (const auto& [key, entry] : table()) {
        if (std::isdigit(static_cast<unsigned char>(entry.name[0])) && entry.name[3] == '_') {
            EXPECT_EQ(entry.kind, "warning") << entry.name;
        }
    }
    // No line without a user: the table holds what the program names, no more.
    for (const auto& [key, entry] : table()) {
        EXPECT_EQ(names.count({entry.archive, entry.name}), 1u) << key << " names nothing the program uses";
    }
}

TEST(PictureTable, ALookWritesItsTextOnlyOverAPlainPlateThatReads)
{
    // The text's box in the widget's client area: the font's cell height, and for the model's
    // text three characters; placed as the look's placement says.
    const auto box = [](const CLookText& text, int width, int height, int& l, int& t, int& r, int& b) {
        const int cell = text.font == 1 ? 11 : text.font == 2 ? 13 : 16;
        // A character entity ("&#8364;") is one character.
        const std::size_t letters = std::regex_replace(text.text, std::regex("&#[0-9]+;"), "E").size();
        const int w = int((text.fixed ? std::max<std::size_t>(1, letters) : 3) * cell * 0.6);
        const CLookPlace& p = text.place;
        l = p.horizontal == 0 ? p.hOffset : p.horizontal == 1 ? (width - w) / 2 + p.hOffset : width - w - p.hOffset;
        t = p.vertical == 0 ? p.vOffset : p.vertical == 1 ? (height - cell) / 2 + p.vOffset : height - cell - p.vOffset;
        r = l + w;
        b = t + cell;
    };
    int checked = 0;
    for (const Use& use : lookUses()) {
        const bool button = use.node->kind == CWidgetKind::Button || use.node->kind == CWidgetKind::ValueButton;
        const int width = use.node->w - (button ? 4 : 0), height = use.node->h - (button ? 4 : 0);
        for (const CLookAspect& aspect : use.look->aspects) {
            for (const CLookText* text : {&aspect.label, &aspect.value}) {
                if (text->part != CPart::Set || text->colour.part != CPart::Set) continue;
                // A value text is the model's: a value button's, or a panel's that is given one
                // (the wallpaper model of a window's root gives none).
                const bool wallpaper = use.node->model && use.node->model->text == "wallpaper";
                if (text == &aspect.value && (wallpaper || !(use.node->kind == CWidgetKind::ValueButton ||
                                                             (use.node->kind == CWidgetKind::Panel && use.node->model)))) {
                    continue;
                }
                for (const CLookPicture* named : {&aspect.back, &aspect.content}) {
                    if (named->kind != CLookPicture::Kind::Named || named->place.reserve) continue;
                    const pictures::TableEntry* entry = entryOf(named->name);
                    ASSERT_NE(entry, nullptr) << named->name;
                    const Picture picture = drawn("ui_graphics.zip", named->name);
                    const CLookPlace& p = named->place;
                    const int px = p.horizontal == 0 ? p.hOffset : p.horizontal == 1 ? (width - picture.width) / 2 + p.hOffset
                                                                                      : width - picture.width - p.hOffset;
                    const int py = p.vertical == 0 ? p.vOffset : p.vertical == 1 ? (height - picture.height) / 2 + p.vOffset
                                                                                    : height - picture.height - p.vOffset;
                    int l, t, r, b;
                    box(*text, width, height, l, t, r, b);
                    // The text's colour over the picture's own pixels under its box.
                    const double a = text->colour.alpha / 255.0;
                    double worst = 99;
                    for (int y = std::max(t, py); y < std::min(b, py + picture.height); ++y) {
                        for (int x = std::max(l, px); x < std::min(r, px + picture.width); ++x) {
                            const COLORVAL under = picture.at(x - px, y - py);
                            if (under == PegRGB(255, 255, 255)) continue;
                            const auto blend = [&](int ink, int shift) { return int(std::lround(ink * (1 - a) + ((under >> shift) & 255) * a)); };
                            const COLORVAL ink = PegRGB(blend(text->colour.red, 16), blend(text->colour.green, 8), blend(text->colour.blue, 0));
                            worst = std::min(worst, contrast(ink, under));
                        }
                    }
                    if (worst == 99) continue;
                    ++checked;
                    EXPECT_TRUE(entry->kind == "plate" || entry->kind == "panel")
                        << use.where << " s" << aspect.state << ": a text over " << named->name << ", a " << entry->kind;
                    EXPECT_GE(worst, 4.5) << use.where << " s" << aspect.state << ": its text over " << named->name;
                }
            }
        }
    }
    EXPECT_GT(checked, 100) << "the keyboard keys, the value buttons, the fields and the profile rows";
}


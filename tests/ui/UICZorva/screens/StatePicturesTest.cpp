// The state pictures of every key the screens draw, as the key shows them: its back and content
// pictures laid over its fill (or white where it has none) in each state. The sign of the
// normal state (the pixels that stand out from the plate) is found again, at most two pixels
// off, in the pressed, selected and disabled states, and no sign appears there that the normal
// state lacks (a ring or a square of its own); the pressed state is darker than the normal one
// and its sign reads on it. The kit draws no picture of its own over a pressed key.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "support/Contrast.h"
#include "support/DrawnPicture.h"
#include "ui/UICZorva/screens/ScreenBitmaps.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenDescription.h"

using namespace UICZorva::screens;

namespace {

constexpr COLORVAL kNoFill = PegRGB(255, 255, 255);
// What the button draws as its fill while pressed.
constexpr COLORVAL kPressedFill = PegRGB(34, 153, 255);

using testing_support::contrast;
using testing_support::luminance;

// A key as one state draws it, and the part of it that holds the sign.
struct Drawn {
    int w = 0, h = 0;
    std::vector<COLORVAL> px;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string names;
    // Where each picture lies: left, top, right, bottom.
    std::map<std::string, std::array<int, 4>> places;
    COLORVAL at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

const testing_support::DrawnPicture& pictureOf(const std::string& name)
{
    static std::map<std::string, testing_support::DrawnPicture> cache;
    auto found = cache.find(name);
    if (found == cache.end()) found = cache.emplace(name, testing_support::drawnPicture("ui_graphics.zip", name)).first;
    return found->second;
}

int placed(int alignment, int offset, int space, int size)
{
    return alignment == 0 ? offset : alignment == 1 ? (space - size) / 2 + offset : space - size - offset;
}

bool hasPictures(const CLookAspect& aspect)
{
    return aspect.back.kind == CLookPicture::Kind::Named || aspect.content.kind == CLookPicture::Kind::Named;
}

// A picture's pixel as the kit draws a derived disabled state: grey, lighter than 140.
COLORVAL greyed(COLORVAL c)
{
    const unsigned light = 140 + (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3 * 100 / 255;
    return PegRGB(light, light, light);
}

bool namesState(const CLookPicture& picture)
{
    if (picture.kind != CLookPicture::Kind::Named) return false;
    for (const char* word : {"PRESSED", "SELECTED", "DISABLED"})
        if (picture.name.find(word) != std::string::npos) return true;
    return false;
}

// The aspect of a state with what the kit takes over from the normal one: a disabled aspect
// without a content picture shows the normal one's, greyed.
struct StateAspect {
    CLookAspect aspect;
    bool greyContent = false;
};

StateAspect stateAspect(const CLook& look, std::int32_t state)
{
    StateAspect result{*look.find(state), false};
    const CLookAspect* normal = look.find(0);
    if ((state == 1 || state == 3) && result.aspect.content.kind == CLookPicture::Kind::Absent && normal &&
        normal->content.kind == CLookPicture::Kind::Named) {
        result.aspect.content = normal->content;
        result.greyContent = true;
    }
    return result;
}

Drawn draw(const CCompiledNode& node, const CLookAspect& aspect, bool pressed, bool greyContent = false)
{
    Drawn d;
    d.w = node.w - 4;
    d.h = node.h - 4;
    COLORVAL fill = kNoFill;
    if (aspect.fill.part == CPart::Set) fill = PegRGB(aspect.fill.red, aspect.fill.green, aspect.fill.blue);
    if (pressed && (aspect.fill.part == CPart::Set || aspect.frame == 6)) fill = kPressedFill;
    d.px.assign(std::size_t(d.w) * d.h, fill);
    d.left = d.w, d.top = d.h;
    for (const CLookPicture* picture : {&aspect.back, &aspect.content}) {
        if (picture->kind != CLookPicture::Kind::Named) continue;
        const testing_support::DrawnPicture& p = pictureOf(picture->name);
        if (p.width == 0) continue;
        d.names += (d.names.empty() ? "" : "+") + picture->name;
        const CBitmapName* entry = findBitmapName(picture->name);
        const CTransparentColour key = picture->ownTransparent ? picture->transparent : entry ? entry->transparent : CTransparentColour{};
        const bool keyed = !(entry && entry->opaque) || picture->ownTransparent;
        const int x0 = placed(picture->place.horizontal, picture->place.hOffset, d.w, p.width);
        const int y0 = placed(picture->place.vertical, picture->place.vOffset, d.h, p.height);
        d.places[picture->name] = {std::max(0, x0), std::max(0, y0), std::min(d.w, x0 + p.width), std::min(d.h, y0 + p.height)};
        // The sign lies inside the first picture, clear of a plate's edges and corners.
        const int inset = picture == &aspect.back || aspect.back.kind != CLookPicture::Kind::Named
                              ? std::max(4, std::min(p.width, p.height) / 8)
                              : 0;
        if (d.left >= d.right) {
            d.left = std::max(0, x0 + inset), d.top = std::max(0, y0 + inset);
            d.right = std::min(d.w, x0 + p.width - inset), d.bottom = std::min(d.h, y0 + p.height - inset);
        }
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const int sx = x0 + x, sy = y0 + y;
                if (sx < 0 || sy < 0 || sx >= d.w || sy >= d.h) continue;
                const COLORVAL c = p.at(x, y);
                if (keyed && c == PegRGB(key.red, key.green, key.blue)) continue;
                d.px[std::size_t(sy) * d.w + sx] = greyContent && picture == &aspect.content ? greyed(c) : c;
            }
        }
    }
    return d;
}

// The plate (or the fill under an icon): the colour most of the sign part's border shows.
COLORVAL plateOf(const Drawn& d)
{
    std::map<COLORVAL, std::pair<int, COLORVAL>> counts;
    for (int y = d.top; y < d.bottom; ++y) {
        for (int x = d.left; x < d.right; ++x) {
            if (y != d.top && y != d.bottom - 1 && x != d.left && x != d.right - 1) continue;
            auto& bin = counts[d.at(x, y) & 0xF0F0F0];
            if (bin.first++ == 0) bin.second = d.at(x, y);
        }
    }
    COLORVAL best = 0;
    int most = -1;
    for (const auto& [c, bin] : counts) {
        if (bin.first > most) best = bin.second, most = bin.first;
    }
    return best;
}

std::vector<bool> signOf(const Drawn& d, double threshold)
{
    std::vector<bool> sign(d.px.size(), false);
    const COLORVAL plate = plateOf(d);
    for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x) sign[std::size_t(y) * d.w + x] = contrast(d.at(x, y), plate) >= threshold;
    return sign;
}

int count(const std::vector<bool>& v)
{
    return int(std::count(v.begin(), v.end(), true));
}

// The share of a's sign pixels that b shows too, at the best shift of up to two pixels.
double found(const Drawn& da, const std::vector<bool>& a, const Drawn& db, const std::vector<bool>& b)
{
    const int total = count(a);
    if (total == 0) return 1.0;
    int best = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            int n = 0;
            for (int y = 0; y < da.h; ++y) {
                for (int x = 0; x < da.w; ++x) {
                    if (!a[std::size_t(y) * da.w + x]) continue;
                    const int bx = x + dx, by = y + dy;
                    if (bx >= 0 && by >= 0 && bx < db.w && by < db.h && b[std::size_t(by) * db.w + bx]) ++n;
                }
            }
            best = std::max(best, n);
        }
    }
    return double(best) / total;
}

double meanLuminance(const Drawn& d, const std::array<int, 4>& area)
{
    double sum = 0;
    for (int y = area[1]; y < area[3]; ++y)
        for (int x = area[0]; x < area[2]; ++x) sum += luminance(d.at(x, y));
    return sum / std::max(1, (area[3] - area[1]) * (area[2] - area[0]));
}

// The contrast of the sign's ink against the plate: what one in four of its pixels reach (the
// others blend into the plate at the sign's edges).
double signContrast(const Drawn& d, const std::vector<bool>& sign)
{
    const COLORVAL plate = plateOf(d);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < sign.size(); ++i)
        if (sign[i]) ratios.push_back(contrast(d.px[i], plate));
    if (ratios.empty()) return 21;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() * 3 / 4];
}

}  // namespace

TEST(StatePictures, EveryKeyKeepsItsSignInEveryStateAndShowsItDarkerWhilePressed)
{
    int pressedKeys = 0;
    std::set<std::string> seen;
    std::ostringstream faults;
    for (CDescriptionAccessor accessor : registeredDescriptions()) {
        const CCompiledScreen& screen = compileScreen(accessor());
        if (std::string(screen.description->name) == "gallery") continue;
        for (const CCompiledNode& node : screen.nodes) {
            if (!node.look || (node.kind != CWidgetKind::Button && node.kind != CWidgetKind::ValueButton)) continue;
            const CLookAspect* normal = node.look->find(0);
            if (!normal || !hasPictures(*normal)) continue;
            const Drawn n = draw(node, *normal, false);
            const std::vector<bool> normalSign = signOf(n, 1.6);
            for (std::int32_t state : {1, 2, 3, 6}) {
                if (!node.look->find(state)) continue;
                const StateAspect a = stateAspect(*node.look, state);
                // A picture of its own for the state: the key's pressed, selected or disabled one.
                if (!namesState(a.aspect.back) && !namesState(a.aspect.content)) continue;
                const bool isPressed = (a.aspect.back.name + a.aspect.content.name).find("PRESSED") != std::string::npos;
                const Drawn s = draw(node, a.aspect, isPressed && state == 6, a.greyContent);
                if (!seen.insert(n.names + " " + s.names + " " + std::to_string(state)).second) continue;
                const std::string where = std::string(screen.description->name) + ":" + node.name() + " s" + std::to_string(state) + " " +
                                          s.names + " (normal " + n.names + ")";
                // A disabled sign is greyed: it stands out less.
                const double threshold = state == 1 || state == 3 ? 1.15 : 1.6;
                const std::vector<bool> stateSign = signOf(s, threshold);
                const double kept = found(n, normalSign, s, signOf(s, std::min(threshold, 1.3)));
                const double own = found(s, stateSign, n, signOf(n, 1.15));
                if (kept < 0.8) faults << where << ": " << int(kept * 100) << "% of the sign found\n";
                if (own < 0.8) faults << where << ": " << int((1 - own) * 100) << "% of its sign is not the normal one's\n";
                if (!isPressed) continue;
                ++pressedKeys;
                // Where the pressed picture lies.
                const std::string name = a.aspect.back.name.find("PRESSED") != std::string::npos ? a.aspect.back.name : a.aspect.content.name;
                const std::array<int, 4>& area = s.places.at(name);
                if (meanLuminance(s, area) >= meanLuminance(n, area) * 0.97) faults << where << ": not darker than the normal state\n";
                if (count(normalSign) > 0 && signContrast(s, stateSign) < 3.0)
                    faults << where << ": the sign stands out at " << signContrast(s, stateSign) << " only\n";
            }
        }
    }
    EXPECT_EQ(faults.str(), "");
    EXPECT_GT(pressedKeys, 60) << "the keyboards, the calculator, the setup tiles, the value steps";
    // The kit draws no generic mark over a pressed key: its own pressed picture shows.
    EXPECT_EQ(pictureOf("pressed_feedback").width, 0);
}

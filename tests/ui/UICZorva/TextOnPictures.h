// How legible the texts that widgets draw over pictures and over plain fills are, measured from a
// snapshot of the display. The screen description says where each widget lies and which pictures
// and texts its looks draw; the picture archive gives each picture's own pixels. Each widget's
// pictures are found in the snapshot near the place their alignment gives (drawn as they are, or
// greyed as the kit draws a derived disabled state), which also tells the widget's state and
// which card of a deck shows; the found pictures and the solid fills of the widgets make the
// picture layer of the screen. A text's pixels are the snapshot's pixels over that layer that
// differ from it and fit a blend of the picture's pixel and the text's colour (the look's colour
// at its opacity) within the rows its alignment gives, leaving out what later widgets draw there.
// The contrast ratio of relative luminances is taken between the text's colour and the picture's
// pixel under each of its pixels; a text reads when at most one in fifty of its pixels lies over
// a pixel with a ratio below 4.5.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/peg/PegPngConvert.h"
#include "support/Contrast.h"
#include "support/GoldenImage.h"
#include "ui/UICZorva/screens/ScreenBitmaps.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"

namespace text_on_pictures {

constexpr int kWidth = 480;
constexpr int kHeight = 272;
constexpr double kLegible = 4.5;

// The members of a zip archive by name, unpacked on request.
class ZipArchive {
public:
    explicit ZipArchive(const std::filesystem::path& file) : m_bytes(testing_support::readBytes(file))
    {
        if (m_bytes.size() < 22) return;
        std::size_t end = m_bytes.size() - 22;
        while (end > 0 && u32(end) != 0x06054b50) --end;
        std::size_t at = u32(end + 16);
        for (std::uint32_t i = 0, n = u16(end + 10); i < n && at + 46 <= m_bytes.size() && u32(at) == 0x02014b50; ++i) {
            const std::size_t nameLength = u16(at + 28);
            const std::string name(reinterpret_cast<const char*>(&m_bytes[at + 46]), nameLength);
            m_members[name] = Member{u16(at + 10), u32(at + 20), u32(at + 24), u32(at + 42)};
            at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        }
    }
    std::optional<std::vector<std::uint8_t>> read(const std::string& name) const
    {
        const auto found = m_members.find(name);
        if (found == m_members.end()) return std::nullopt;
        const Member& m = found->second;
        if (std::size_t(m.local) + 30 > m_bytes.size()) return std::nullopt;
        const std::size_t data = m.local + 30 + u16(m.local + 26) + u16(m.local + 28);
        if (data + m.packed > m_bytes.size()) return std::nullopt;
        std::vector<std::uint8_t> out(m.size);
        if (m.method == 0) {
            std::copy_n(m_bytes.begin() + std::ptrdiff_t(data), m.size, out.begin());
            return out;
        }
        z_stream z{};
        if (m.method != 8 || inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
        z.next_in = const_cast<Bytef*>(m_bytes.data() + data);
        z.avail_in = m.packed;
        z.next_out = out.data();
        z.avail_out = m.size;
        const int result = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (result != Z_STREAM_END) return std::nullopt;
        return out;
    }

private:
    struct Member {
        std::uint32_t method, packed, size, local;
    };
    std::uint32_t u16(std::size_t at) const { return std::uint32_t(m_bytes[at] | m_bytes[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }

    std::vector<std::uint8_t> m_bytes;
    std::map<std::string, Member> m_members;
};

// A picture as the kit decodes it: 0x00RRGGBB pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORVAL> pixels;
};

// The pictures of "ui_graphics.zip" by NAME, decoded once.
class PictureArchive {
public:
    explicit PictureArchive(const std::filesystem::path& file) : m_zip(file) {}
    const Picture* find(const std::string& name)
    {
        auto cached = m_pictures.find(name);
        if (cached == m_pictures.end()) {
            std::optional<Picture> picture;
            if (const auto bytes = m_zip.read(name + ".png")) {
                PegPngConvert converter;
                if (PegBitmap* bitmap = testing_support::decodeWith(*bytes, converter)) {
                    picture = Picture{bitmap->wWidth, bitmap->wHeight, {}};
                    for (std::size_t i = 0; i < std::size_t(bitmap->wWidth) * bitmap->wHeight; ++i)
                        picture->pixels.push_back(bitmap->Pixels32()[i] & PegRGBMask);
                }
            }
            cached = m_pictures.emplace(name, std::move(picture)).first;
        }
        return cached->second ? &*cached->second : nullptr;
    }

private:
    ZipArchive m_zip;
    std::map<std::string, std::optional<Picture>> m_pictures;
};

inline int red(COLORVAL c) { return int((c >> 16) & 0xFF); }
inline int green(COLORVAL c) { return int((c >> 8) & 0xFF); }
inline int blue(COLORVAL c) { return int(c & 0xFF); }
inline COLORVAL rgb(int r, int g, int b) { return COLORVAL(r) << 16 | COLORVAL(g) << 8 | COLORVAL(b); }

using testing_support::contrast;
using testing_support::luminance;

// The colour over the pixel at the opacity (0 to 255), in the screen's arithmetic.
inline COLORVAL over(COLORVAL below, COLORVAL colour, int opacity)
{
    if (opacity >= 255) return colour;
    const auto channel = [&](int b, int c) { return b * (255 - opacity) / 255 + c * opacity / 255; };
    return rgb(channel(red(below), red(colour)), channel(green(below), green(colour)), channel(blue(below), blue(colour)));
}

// A picture's pixel as the kit draws a derived disabled state: grey, lighter than 140.
inline COLORVAL greyed(COLORVAL c)
{
    const int light = 140 + (red(c) + green(c) + blue(c)) / 3 * 100 / 255;
    return rgb(light, light, light);
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    Rect operator&(const Rect& o) const
    {
        const int left = std::max(x, o.x), top = std::max(y, o.y);
        const int right = std::min(x + w, o.x + o.w), bottom = std::min(y + h, o.y + o.h);
        return right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{left, top, 0, 0};
    }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A text that was found, and what its pixels show.
struct Text {
    std::string node;     // the widget's id or "#N"
    std::string picture;  // the picture under most of its pixels
    std::int32_t state = -1;
    Rect area;            // the box around its pixels
    int pixels = 0;       // pixels that show the text over a picture
    int poor = 0;         // of them, over a picture pixel with a contrast below 4.5
    double worst = 21.0;  // the lowest contrast under one of its pixels
    COLORVAL ink = 0;     // the text's colour where it covers the picture fully
    COLORVAL ground = 0;  // the colour under most of its pixels
    bool legible() const { return poor * 50 <= pixels; }
};

struct Measurement {
    std::vector<Text> texts;
    // The widgets whose pictures were found, with the state of the look found.
    std::map<std::string, std::int32_t> shown;
};

class Screen {
public:
    Screen(const UICZorva::screens::Description& description, PictureArchive& pictures)
        : m_screen(UICZorva::screens::compileScreen(description)), m_pictures(pictures)
    {
        for (const auto& node : m_screen.nodes) {
            Rect rect{node.x, node.y, node.w, node.h};
            Rect clip{0, 0, kWidth, kHeight};
            if (node.parent < 0) {
                rect.x = (kWidth - node.w) / 2;
                rect.y = (kHeight - node.h) / 2;
            } else {
                rect.x += m_rects[std::size_t(node.parent)].x;
                rect.y += m_rects[std::size_t(node.parent)].y;
                clip = m_clips[std::size_t(node.parent)];
            }
            m_rects.push_back(rect);
            m_clips.push_back(rect & clip);
        }
    }

    // The widgets named in shows lie on the cards that show, where their pictures alone do
    // not tell the card (the keyboards' cards draw the same keys).
    Measurement measure(const std::string& snapshot, const std::vector<std::string>& shows = {})
    {
        m_shot.assign(std::size_t(kWidth) * kHeight, 0);
        std::memcpy(m_shot.data(), snapshot.data(), std::min(snapshot.size(), m_shot.size() * 4));
        for (COLORVAL& c : m_shot) c &= PegRGBMask;
        m_scores.clear();
        const std::size_t count = m_screen.nodes.size();
        m_found.assign(count, {});
        for (std::size_t i = 0; i < count; ++i) m_found[i] = findLook(i);
        hideOtherCards(shows);
        paintLayer();
        Measurement result;
        std::vector<std::size_t> of;
        for (std::size_t i = 0; i < count; ++i) {
            if (m_hidden[i]) continue;
            if (m_found[i].pixels > 0) result.shown[m_screen.nodes[i].name()] = m_found[i].state;
            if (measureText(i, result)) of.push_back(i);
        }
        // Of the texts of cards that never show together, where no picture told the card, the
        // one that explains the most pixels shows.
        std::vector<Text> kept;
        for (std::size_t t = 0; t < result.texts.size(); ++t) {
            bool beaten = false;
            for (std::size_t u = 0; u < result.texts.size() && !beaten; ++u) {
                const Text& a = result.texts[t];
                const Text& b = result.texts[u];
                beaten = u != t && exclusive(of[t], of[u]) && (a.area & b.area).w > 0 &&
                         (b.pixels > a.pixels || (b.pixels == a.pixels && u < t));
            }
            if (!beaten) kept.push_back(result.texts[t]);
        }
        result.texts = kept;
        return result;
    }

private:
    struct Placed {
        const Picture* picture = nullptr;
        std::string name;
        COLORVAL key = 0xFFFFFF;
        bool transparent = true;
        bool grey = false;
        int x = 0, y = 0;
        int matching = 0, opaque = 0;
        COLORVAL at(int px, int py, bool& drawn) const
        {
            const COLORVAL c = picture->pixels[std::size_t(py - y) * picture->width + (px - x)];
            drawn = !(transparent && c == key);
            return grey ? greyed(c) : c;
        }
    };
    struct FoundLook {
        std::int32_t state = -1;
        std::vector<Placed> placed;  // back, then content
        int pixels = 0;              // the matching pixels of all its pictures
    };

    static std::int16_t start(int alignment, int low, int size, int space, int offset)
    {
        switch (alignment) {
        case 0: return std::int16_t(low + offset);
        case 2: return std::int16_t(low + space - size - offset);
        default: return std::int16_t(low + (space - size) / 2 + offset);
        }
    }

    // The best place of the picture within six pixels of where its alignment puts it in the
    // area, the nearest first (a place where all but a few of its pixels show ends the search);
    // nothing unless three in five of its visible pixels are there.
    std::optional<Placed> find(std::size_t node, const UICZorva::screens::CLookPicture& look, bool grey, const Rect& area) const
    {
        if (look.kind != UICZorva::screens::CLookPicture::Kind::Named) return std::nullopt;
        Placed placed;
        placed.picture = m_pictures.find(look.name);
        if (!placed.picture || placed.picture->width == 0) return std::nullopt;
        placed.name = look.name;
        placed.grey = grey;
        const UICZorva::screens::CBitmapName* entry = UICZorva::screens::findBitmapName(look.name);
        const UICZorva::screens::CTransparentColour key = look.ownTransparent ? look.transparent : entry ? entry->transparent : UICZorva::screens::CTransparentColour{};
        placed.key = rgb(key.red, key.green, key.blue);
        placed.transparent = !(entry && entry->opaque);
        const int ex = start(look.place.horizontal, area.x, placed.picture->width, area.w, look.place.hOffset);
        const int ey = start(look.place.vertical, area.y, placed.picture->height, area.h, look.place.vOffset);
        const Rect clip = m_clips[node];
        std::optional<Placed> best;
        for (int distance = 0; distance <= 12; ++distance) {
            for (int dy = -6; dy <= 6; ++dy) {
                for (int dx = -6; dx <= 6; ++dx) {
                    if (std::abs(dx) + std::abs(dy) != distance) continue;
                    placed.x = ex + dx;
                    placed.y = ey + dy;
                    if (!score(placed, clip)) continue;
                    if (!best || placed.matching > best->matching) best = placed;
                    if (best->matching * 50 >= best->opaque * 49) return best;
                }
            }
        }
        return best;
    }
    // Counts the picture's visible pixels and those the snapshot shows; false when a look at
    // about a hundred of them already finds it elsewhere. Kept for the measurement: widgets on
    // several cards often draw one picture at one place.
    bool score(Placed& placed, const Rect& clip) const
    {
        const Picture& p = *placed.picture;
        const Rect shown = Rect{placed.x, placed.y, p.width, p.height} & clip;
        if (shown.w == 0) return false;
        const std::string key = placed.name + (placed.grey ? "/grey " : " ") + std::to_string(placed.x) + "," + std::to_string(placed.y) + " " +
                                std::to_string(shown.x) + "," + std::to_string(shown.y) + " " + std::to_string(shown.w) + "x" + std::to_string(shown.h);
        const auto cached = m_scores.find(key);
        if (cached != m_scores.end()) {
            placed.matching = cached->second.first;
            placed.opaque = cached->second.second;
        } else {
            const auto count = [&](int stepX, int stepY) {
                placed.matching = placed.opaque = 0;
                for (int py = shown.y + stepY / 2; py < shown.y + shown.h; py += stepY) {
                    for (int px = shown.x + stepX / 2; px < shown.x + shown.w; px += stepX) {
                        bool drawn = false;
                        const COLORVAL c = placed.at(px, py, drawn);
                        if (!drawn) continue;
                        ++placed.opaque;
                        if (m_shot[std::size_t(py) * kWidth + px] == c) ++placed.matching;
                    }
                }
            };
            count(std::max(1, shown.w / 10), std::max(1, shown.h / 10));
            if (placed.opaque < 6 || placed.matching * 2 >= placed.opaque) count(1, 1);
            m_scores[key] = {placed.matching, placed.opaque};
        }
        return placed.opaque >= 16 && placed.matching * 5 >= placed.opaque * 3;
    }

    // What a state draws: the aspect the look names for it and, for the disabled states 1, 3
    // and 5, the parts it does not name taken from the state before, whose pictures the kit
    // then draws greyed.
    struct Drawn {
        const UICZorva::screens::CLookPicture* back = nullptr;
        const UICZorva::screens::CLookPicture* content = nullptr;
        bool greyBack = false, greyContent = false;
        const UICZorva::screens::CLookText* label = nullptr;
        const UICZorva::screens::CLookText* value = nullptr;
        const UICZorva::screens::CLookColour* fill = nullptr;
    };
    static std::optional<Drawn> drawnIn(const UICZorva::screens::CLook& look, std::int32_t state)
    {
        const UICZorva::screens::CLookAspect* own = look.find(state);
        const UICZorva::screens::CLookAspect* base = state % 2 == 1 && state < 6 ? look.find(state - 1) : nullptr;
        if (!own && !base) return std::nullopt;
        using Kind = UICZorva::screens::CLookPicture::Kind;
        Drawn drawn;
        const auto pick = [&](const UICZorva::screens::CLookPicture* mine, const UICZorva::screens::CLookPicture* inherited,
                              const UICZorva::screens::CLookPicture*& into, bool& grey) {
            if (mine && mine->kind != Kind::Absent) {
                into = mine;
            } else if (inherited) {
                into = inherited;
                grey = true;
            }
        };
        pick(own ? &own->back : nullptr, base ? &base->back : nullptr, drawn.back, drawn.greyBack);
        pick(own ? &own->content : nullptr, base ? &base->content : nullptr, drawn.content, drawn.greyContent);
        const auto text = [&](const UICZorva::screens::CLookText* mine, const UICZorva::screens::CLookText* inherited) {
            return mine && mine->part != UICZorva::screens::CPart::Absent ? mine : inherited;
        };
        drawn.label = text(own ? &own->label : nullptr, base ? &base->label : nullptr);
        drawn.value = text(own ? &own->value : nullptr, base ? &base->value : nullptr);
        // The derived disabled state draws no fill.
        if (own && own->fill.part != UICZorva::screens::CPart::Absent) {
            drawn.fill = &own->fill;
        } else if (base && state != 1) {
            drawn.fill = &base->fill;
        }
        if (drawn.fill && drawn.fill->part != UICZorva::screens::CPart::Set) drawn.fill = nullptr;
        return drawn;
    }

    // The state whose pictures the snapshot shows best.
    FoundLook findLook(std::size_t i) const
    {
        FoundLook best;
        const UICZorva::screens::CLook* look = m_screen.nodes[i].look;
        if (!look) return best;
        std::set<std::int32_t> states;
        for (const auto& aspect : look->aspects) {
            states.insert(aspect.state);
            if (aspect.state == 0 || aspect.state == 2 || aspect.state == 4) states.insert(aspect.state + 1);
        }
        for (const std::int32_t state : states) {
            const std::optional<Drawn> drawn = drawnIn(*look, state);
            if (!drawn) continue;
            FoundLook candidate;
            candidate.state = state;
            Rect area = m_rects[i];
            const std::pair<const UICZorva::screens::CLookPicture*, bool> pictures[] = {{drawn->back, drawn->greyBack},
                                                                                        {drawn->content, drawn->greyContent}};
            // A picture that is not found (or that the model gives) leaves the others counted.
            for (const auto& [picture, grey] : pictures) {
                if (!picture || picture->kind != UICZorva::screens::CLookPicture::Kind::Named) continue;
                std::optional<Placed> placed = find(i, *picture, grey, area);
                if (!placed) continue;
                candidate.pixels += placed->matching;
                candidate.placed.push_back(*placed);
                if (picture->place.reserve) area = reserved(area, *placed, picture->place);
            }
            if (candidate.pixels > best.pixels) best = candidate;
        }
        return best;
    }
    // The area left after a reserving placement.
    static Rect reserved(Rect area, const Placed& placed, const UICZorva::screens::CLookPlace& place)
    {
        const int right = area.x + area.w, bottom = area.y + area.h;
        const int placedRight = placed.x + placed.picture->width - 1, placedBottom = placed.y + placed.picture->height - 1;
        if (place.horizontal == 0) {
            area.x = placedRight;
        } else if (place.horizontal == 2) {
            area.w = placed.x - area.x + 1;
        } else if (place.vertical == 1) {
            area.x = placedRight;
            area.y = placedBottom;
        } else if (place.vertical == 0) {
            area.y = placedBottom;
        } else {
            area.h = placed.y - area.y + 1;
        }
        if (place.horizontal == 0 || (place.horizontal == 1 && place.vertical == 1)) area.w = right - area.x;
        if (place.horizontal == 1 && place.vertical != 2) area.h = bottom - area.y;
        return area;
    }

    // A deck shows one card: the card of a widget named in shows, else the cards whose found
    // pictures, drawn in order, show at the most pixels of the snapshot (several cards often
    // draw the same background); the others are hidden with all their widgets.
    void hideOtherCards(const std::vector<std::string>& shows)
    {
        const std::size_t count = m_screen.nodes.size();
        std::set<std::int32_t> named;
        for (const std::string& id : shows) {
            const std::int32_t shown = m_screen.find(id);
            EXPECT_GE(shown, 0) << "no widget " << id;
            for (std::int32_t n = shown; n >= 0; n = m_screen.nodes[std::size_t(n)].parent) named.insert(n);
        }
        m_hidden.assign(count, false);
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t parent = m_screen.nodes[i].parent;
            if (parent >= 0 && m_hidden[std::size_t(parent)]) m_hidden[i] = true;
            if (m_hidden[i] || m_screen.nodes[i].kind != UICZorva::screens::CWidgetKind::Deck) continue;
            std::vector<std::pair<std::size_t, int>> cards;
            for (std::size_t c = i + 1; c < count && m_screen.nodes[c].depth > m_screen.nodes[i].depth; ++c) {
                if (m_screen.nodes[c].parent == std::int32_t(i)) cards.emplace_back(c, named.count(std::int32_t(c)) ? 1 << 30 : shownPixels(c));
            }
            int most = 0;
            for (const auto& card : cards) most = std::max(most, card.second);
            for (const auto& card : cards) {
                if (most > 0 && card.second < most) m_hidden[card.first] = true;
            }
        }
    }
    // Each pixel that the widget's placed picture draws within the widget's clip, with its colour.
    template <class Visit>
    void eachDrawnPixel(std::size_t i, const Placed& placed, Visit visit) const
    {
        const Rect shown = Rect{placed.x, placed.y, placed.picture->width, placed.picture->height} & m_clips[i];
        for (int py = shown.y; py < shown.y + shown.h; ++py) {
            for (int px = shown.x; px < shown.x + shown.w; ++px) {
                bool drawn = false;
                const COLORVAL c = placed.at(px, py, drawn);
                if (drawn) visit(std::size_t(py) * kWidth + px, c);
            }
        }
    }
    // The pixels of the snapshot that the found pictures of the widget and all below it show,
    // each picture drawn over those before it.
    int shownPixels(std::size_t top)
    {
        m_touched.clear();
        for (std::size_t i = top; i < m_screen.nodes.size() && (i == top || m_screen.nodes[i].depth > m_screen.nodes[top].depth); ++i) {
            for (const Placed& placed : m_found[i].placed) {
                eachDrawnPixel(i, placed, [&](std::size_t at, COLORVAL c) {
                    if (!m_top[at]) m_touched.push_back(at);
                    m_top[at] = 1 + (m_shot[at] == c ? 1 : 0);
                });
            }
        }
        int pixels = 0;
        for (std::size_t at : m_touched) {
            pixels += m_top[at] == 2 ? 1 : 0;
            m_top[at] = 0;
        }
        return pixels;
    }

    // The picture layer: each pixel's colour and the widget and picture or fill that drew it
    // last. A widget's fill comes before its pictures: a see-through one tints the layer, a
    // solid one covers it with its colour (a plain fill that texts lie on, as pictures are). A
    // widget without a found picture counts in its normal state.
    void paintLayer()
    {
        m_layer.assign(m_shot.size(), 0);
        m_owner.assign(m_shot.size(), -1);
        m_source.assign(m_shot.size(), nullptr);
        m_fillNames.assign(m_screen.nodes.size(), std::string());
        for (std::size_t i = 0; i < m_screen.nodes.size(); ++i) {
            if (m_hidden[i] || !m_screen.nodes[i].look) continue;
            const std::optional<Drawn> drawn = drawnIn(*m_screen.nodes[i].look, std::max(m_found[i].state, 0));
            if (drawn && drawn->fill) {
                const Rect area = m_rects[i] & m_clips[i];
                const UICZorva::screens::CLookColour& fill = *drawn->fill;
                m_fillNames[i] = "the fill of " + m_screen.nodes[i].name();
                for (int py = area.y; py < area.y + area.h; ++py) {
                    for (int px = area.x; px < area.x + area.w; ++px) {
                        const std::size_t at = std::size_t(py) * kWidth + px;
                        if (fill.alpha == 0) {
                            m_layer[at] = rgb(fill.red, fill.green, fill.blue);
                            m_owner[at] = int(i);
                            m_source[at] = &m_fillNames[i];
                        } else if (m_owner[at] >= 0) {
                            m_layer[at] = over(m_layer[at], rgb(fill.red, fill.green, fill.blue), 255 - fill.alpha);
                        }
                    }
                }
            }
            for (const Placed& placed : m_found[i].placed) {
                eachDrawnPixel(i, placed, [&](std::size_t at, COLORVAL c) {
                    m_layer[at] = c;
                    m_owner[at] = int(i);
                    m_source[at] = &placed.name;
                });
            }
        }
    }

    // A text's colour and opacity, and the rows where its alignment puts a line of it (a
    // line of any of the display's fonts, 20 pixels high at most, within 3 pixels).
    struct Ink {
        COLORVAL colour;
        int opacity;
        int top, bottom;
    };
    // The text colours of the state found, or of every state when the widget shows no picture
    // of its own (a text over another widget's picture).
    std::vector<Ink> inksOf(std::size_t i) const
    {
        std::vector<Ink> inks;
        const UICZorva::screens::CLook* look = m_screen.nodes[i].look;
        if (!look) return inks;
        for (std::int32_t state = 0; state <= 6; ++state) {
            if (m_found[i].state >= 0 && state != m_found[i].state) continue;
            const std::optional<Drawn> drawn = drawnIn(*look, state);
            if (!drawn) continue;
            for (const auto* text : {drawn->label, drawn->value}) {
                if (!text || text->part != UICZorva::screens::CPart::Set || text->colour.part != UICZorva::screens::CPart::Set) continue;
                if (text->fixed && text->text.empty()) continue;
                const Rect& rect = m_rects[i];
                const int line = 20;
                const int top = text->place.vertical == 0 ? rect.y + text->place.vOffset
                                : text->place.vertical == 2 ? rect.y + rect.h - line - text->place.vOffset
                                                            : rect.y + (rect.h - line) / 2 + text->place.vOffset;
                inks.push_back({rgb(text->colour.red, text->colour.green, text->colour.blue), 255 - text->colour.alpha, top - 3,
                                top + line + 3});
            }
        }
        return inks;
    }

    // Whether the two widgets lie on different cards of one deck, so that never both show.
    bool exclusive(std::size_t a, std::size_t b) const
    {
        std::vector<std::int32_t> path;
        for (std::int32_t n = std::int32_t(a); n >= 0; n = m_screen.nodes[std::size_t(n)].parent) path.push_back(n);
        std::int32_t below = std::int32_t(b);
        for (std::int32_t n = m_screen.nodes[b].parent; n >= 0; below = n, n = m_screen.nodes[std::size_t(n)].parent) {
            const auto common = std::find(path.begin(), path.end(), n);
            if (common == path.end()) continue;
            if (common == path.begin() || m_screen.nodes[std::size_t(n)].kind != UICZorva::screens::CWidgetKind::Deck) return false;
            return *(common - 1) != below;
        }
        return false;
    }

    // Whether the widget draws something of its own besides named pictures: a kind that draws
    // itself, or a look with a fill, a frame line, a text or a picture its model gives.
    bool drawsBesidesPictures(std::size_t i) const
    {
        using Kind = UICZorva::screens::CWidgetKind;
        const auto& node = m_screen.nodes[i];
        if (node.kind == Kind::BarGraph || node.kind == Kind::List || node.kind == Kind::Html) return true;
        if (!node.look) return false;
        for (const auto& aspect : node.look->aspects) {
            if (aspect.frame > 1 || aspect.fill.part == UICZorva::screens::CPart::Set || aspect.line.part == UICZorva::screens::CPart::Set)
                return true;
            if (aspect.label.part == UICZorva::screens::CPart::Set || aspect.value.part == UICZorva::screens::CPart::Set) return true;
            for (const auto* picture : {&aspect.back, &aspect.content}) {
                if (picture->kind == UICZorva::screens::CLookPicture::Kind::Empty) return true;
            }
        }
        return false;
    }

    // How far the pixel is from a blend of the picture's pixel and the ink (none when it is no
    // such blend, or holds hardly any of the ink).
    static std::optional<int> blendDistance(COLORVAL seen, COLORVAL below, COLORVAL full)
    {
        const double d[3] = {double(red(full) - red(below)), double(green(full) - green(below)), double(blue(full) - blue(below))};
        const double o[3] = {double(red(seen) - red(below)), double(green(seen) - green(below)), double(blue(seen) - blue(below))};
        const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (length < 1.0) return std::nullopt;
        const double t = std::clamp((o[0] * d[0] + o[1] * d[1] + o[2] * d[2]) / length, 0.0, 1.0);
        double worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(o[c] - t * d[c]));
        if (t < 0.04 || worst > 10) return std::nullopt;
        return int(worst);
    }

    // Adds the widget's text to the result when one is found.
    bool measureText(std::size_t i, Measurement& result) const
    {
        std::vector<Ink> inks = inksOf(i);
        if (inks.empty()) return false;
        const Rect area = m_rects[i] & m_clips[i];
        // Later widgets within the area that draw more than found pictures (their texts,
        // fills, frames, bars) lie over it.
        std::vector<Rect> covering;
        for (std::size_t later = i + 1; later < m_screen.nodes.size(); ++later) {
            const Rect rect = m_rects[later] & m_clips[later];
            if (!m_hidden[later] && rect.w * rect.h <= area.w * area.h && (rect & area).w > 0 && !exclusive(i, later) &&
                drawsBesidesPictures(later))
                covering.push_back(rect);
        }
        // The pixels over the picture layer that differ from it, where it was drawn by this
        // widget or one before it (a picture of a later one lies over the text).
        std::vector<std::size_t> differing;
        int layer = 0;
        for (int py = area.y; py < area.y + area.h; ++py) {
            for (int px = area.x; px < area.x + area.w; ++px) {
                const std::size_t at = std::size_t(py) * kWidth + px;
                if (m_owner[at] < 0 || m_owner[at] > int(i)) continue;
                if (std::any_of(covering.begin(), covering.end(), [&](const Rect& r) { return r.contains(px, py); })) continue;
                ++layer;
                if (m_shot[at] != m_layer[at]) differing.push_back(at);
            }
        }
        if (layer == 0) return false;
        // Each pixel goes to the ink whose blend it is most nearly, within that ink's rows.
        std::vector<std::size_t> fitting;
        std::vector<Ink> used;
        for (std::size_t at : differing) {
            const int row = int(at / kWidth);
            std::optional<int> nearest;
            Ink chosen{};
            for (const Ink& ink : inks) {
                if (row < ink.top || row > ink.bottom) continue;
                const auto blend = blendDistance(m_shot[at], m_layer[at], over(m_layer[at], ink.colour, ink.opacity));
                if (blend && (!nearest || *blend < *nearest)) {
                    nearest = blend;
                    chosen = ink;
                }
            }
            if (!nearest) continue;
            fitting.push_back(at);
            used.push_back(chosen);
        }
        if (fitting.size() < 3) return false;
        Text text;
        text.node = m_screen.nodes[i].name();
        text.state = m_found[i].state >= 0 ? m_found[i].state : m_found[std::size_t(m_owner[fitting.front()])].state;
        int left = kWidth, top = kHeight, right = 0, bottom = 0;
        std::map<std::string, int> under;
        std::map<COLORVAL, int> grounds;
        for (std::size_t k = 0; k < fitting.size(); ++k) {
            const std::size_t at = fitting[k];
            const int px = int(at % kWidth), py = int(at / kWidth);
            left = std::min(left, px), top = std::min(top, py), right = std::max(right, px), bottom = std::max(bottom, py);
            const COLORVAL full = over(m_layer[at], used[k].colour, used[k].opacity);
            const double ratio = contrast(full, m_layer[at]);
            text.worst = std::min(text.worst, ratio);
            if (ratio < kLegible) ++text.poor;
            ++text.pixels;
            ++under[*m_source[at]];
            ++grounds[m_layer[at]];
            if (k == 0 || used[k].opacity == 255) text.ink = full;
        }
        text.area = Rect{left, top, right - left + 1, bottom - top + 1};
        text.picture = std::max_element(under.begin(), under.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        text.ground = std::max_element(grounds.begin(), grounds.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        result.texts.push_back(text);
        return true;
    }

    const UICZorva::screens::CCompiledScreen& m_screen;
    PictureArchive& m_pictures;
    std::vector<Rect> m_rects;
    std::vector<Rect> m_clips;
    std::vector<COLORVAL> m_shot;
    std::vector<FoundLook> m_found;
    std::vector<bool> m_hidden;
    std::vector<COLORVAL> m_layer;
    std::vector<int> m_owner;
    std::vector<const std::string*> m_source;
    std::vector<std::string> m_fillNames;
    mutable std::map<std::string, std::pair<int, int>> m_scores;
    std::vector<std::uint8_t> m_top = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight, 0);
    std::vector<std::size_t> m_touched;
};

}  // namespace text_on_pictures

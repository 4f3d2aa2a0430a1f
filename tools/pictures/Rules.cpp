/*
 * Draws one table entry onto a canvas by the rule of its kind. drawEntry first checks the named
 * signs, then hands over to one rule function, which reads its arguments with defaults and paints
 * from the back to the front, since later shapes cover earlier ones. A bad argument does not stop
 * the drawing: it leaves a message in the shared error string, which most rules turn into their
 * result at the end. The caller must therefore pass in an empty string, and a canvas may be partly
 * drawn when the result is false.
 */
#include "Rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Pictograms.h"

namespace pictures {

namespace {

// Typed reading of an entry's arguments. An absent key and an empty value both give the default.
// The methods are const yet report through the error reference, where a later message replaces an
// earlier one, so a rule has to look at error once its arguments are read.
struct Args {
    const TableEntry& e;
    std::string& error;

    Colour colour(const std::string& key, Colour otherwise) const
    {
        const std::string text = e.arg(key);
        if (text.empty()) return otherwise;
        Colour c;
        if (!readColour(text, c)) error = key + "=" + text + " is not R,G,B";
        return c;
    }
    double number(const std::string& key, double otherwise) const
    {
        const std::string text = e.arg(key);
        if (text.empty()) return otherwise;
        char* end = nullptr;
        // strtod stops at the first character it cannot use, so anything left at end spoils the
        // value: "12px" reads as 12 but is reported.
        const double v = std::strtod(text.c_str(), &end);
        if (!end || *end) error = key + "=" + text + " is not a number";
        return v;
    }
    // "L,T,R,B" in the picture's pixels; false when the key is not given.
    bool rect(const std::string& key, double& l, double& t, double& r, double& b) const
    {
        const std::string text = e.arg(key);
        if (text.empty()) return false;
        char tail = 0;
        // The extra %c catches trailing text: "1,2,3,4x" converts five items, not four. The
        // outputs may already be overwritten when this fails, so they hold good values only on
        // true, or their old ones when the key is absent.
        if (std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf%c", &l, &t, &r, &b, &tail) != 4 || l >= r || t >= b) {
            error = key + "=" + text + " is not L,T,R,B";
            return false;
        }
        return true;
    }
};

// The ink that reads on the face: near black or near white.
Colour inkOn(Colour face)
{
    // A tie goes to the dark ink.
    return contrast(face, Colour{32, 32, 32}) >= contrast(face, Colour{250, 250, 250}) ? Colour{32, 32, 32} : Colour{250, 250, 250};
}

// A dark ink pressed in with its plate: darker still; a light one stays, over the darker face.
Colour pressedInk(Colour ink)
{
    return luminance(ink) < 0.35 ? darker(ink, 0.4) : ink;
}

// Squeezes the brightness into 150 to 240, so a disabled face stays pale whatever its colour:
// black gives 150, white 240, and 230,230,230 gives 150 + 81 = 231. The integer steps run from
// left to right; dividing by 255 before multiplying would lose nearly everything.
Colour greyOf(Colour c)
{
    const int level = 150 + (c.r + c.g + c.b) / 3 * 90 / 255;
    return Colour{std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)};
}

// Where a sign goes on a picture: its centre and size.
void signPlace(const TableEntry& e, double l, double t, double r, double b, double fraction, double& cx, double& cy, double& size)
{
    // One word moves the sign towards one side; a joined word such as "topleft" sets it flush in
    // the corner. In a box of 40x20 with the fraction 0.7 the size is 14: "left" puts the centre
    // 10 from the left edge, "topleft" 7 from the left and 7 from the top. The joined word must
    // start with top or bottom, and an unknown word leaves the sign in the centre.
    const std::string at = e.arg("signat", "centre");
    const double w = r - l, h = b - t;
    size = std::min(w, h) * fraction;
    cx = l + w / 2;
    cy = t + h / 2;
    if (at == "left") cx = l + std::min(w, h) / 2;
    if (at == "right") cx = r - std::min(w, h) / 2;
    if (at == "top") cy = t + size / 2 + h * 0.08;
    if (at == "bottom") cy = b - size / 2 - h * 0.08;
    if (at.find("left") != std::string::npos && at != "left") cx = l + size / 2;
    if (at.find("right") != std::string::npos && at != "right") cx = r - size / 2;
    if (at.rfind("top", 0) == 0 && at != "top") cy = t + size / 2;
    if (at.rfind("bottom", 0) == 0 && at != "bottom") cy = b - size / 2;
}

// A small badge in the lower right corner, one pixel clear of both edges. On a picture of 100x50
// the disc is 21 wide with its centre at 88.5, 38.5.
void drawMark(const TableEntry& e, const Glyphs& glyphs, Canvas& canvas, Colour ink)
{
    const std::string mark = e.arg("mark");
    if (mark.empty()) return;
    const double size = std::min(e.width, e.height) * 0.42;
    const double cx = e.width - size / 2 - 1, cy = e.height - size / 2 - 1;
    canvas.disc(cx, cy, size / 2, ink);
    drawSign(canvas, glyphs, mark, cx, cy, size * 0.8, inkOn(ink));
}

// Paints the face for the shape and state, then the sign, the caption and the mark over it. The
// variable body follows the colour the face ends up with, because the default ink is chosen
// against it.
bool plate(const TableEntry& e, const Glyphs& glyphs, Canvas& canvas, std::string& error)
{
    const Args a{e, error};
    const Colour face = a.colour("face", Colour{230, 230, 230});
    const std::string state = e.arg("state", "normal");
    const std::string shape = e.arg("shape", "round");
    const double m = a.number("margin", 0);
    const double l = m, t = m, r = e.width - m, b = e.height - m;
    // A pill takes half its height, so its ends are half circles; the ordinary round plate takes
    // 18 percent of its shorter side.
    const double radius = shape == "pill" ? (b - t) / 2 : shape == "square" || shape == "field" ? 2 : std::min(r - l, b - t) * 0.18;
    canvas.setEdgeColour(face);
    Colour body = face;
    if (shape == "bare") {
        // No face of its own: the sign alone on the widget's fill, which the widget writes on.
    } else if (shape == "field") {
        // An input field: flat, set in by a dark line.
        canvas.roundRect(l, t, r, b, radius, darker(face, 0.45));
        canvas.roundRect(l + 1, t + 1, r - 1, b - 1, radius, state == "selected" ? lighter(face, 0.12) : face);
    } else if (state == "pressed") {
        // The edges of the normal plate swapped: the dark layer stays visible as a strip at the
        // top and left, the light one at the bottom and right, which makes the plate look sunk.
        body = darker(face, 0.16);
        canvas.roundRect(l, t, r, b, radius, darker(face, 0.55));
        canvas.roundRect(l + 1.5, t + 1.5, r, b, radius, lighter(face, 0.35));
        canvas.shade(l + 1.5, t + 1.5, r - 1.2, b - 1.2, std::max(1.0, radius - 1), darker(body, 0.06), body);
    } else if (state == "disabled") {
        body = greyOf(face);
        canvas.roundRect(l, t, r, b, radius, darker(body, 0.25));
        canvas.roundRect(l + 1, t + 1, r - 1, b - 1, std::max(1.0, radius - 1), body);
    } else {
        // Three layers, each covering most of the one before: the shadow remains at the lower
        // right, the light edge at the upper left. The selected state comes through here too, as
        // only a field treats it apart.
        canvas.roundRect(l + 1, t + 1.5, r, b, radius, darker(face, 0.5));
        canvas.roundRect(l, t, r - 1.2, b - 1.5, radius, lighter(face, 0.6));
        canvas.shade(l + 1.2, t + 1.2, r - 2.2, b - 2.5, std::max(1.0, radius - 1), lighter(face, 0.1), darker(face, 0.04));
    }
    const std::string sign = e.arg("sign");
    if (!sign.empty()) {
        Colour ink = a.colour("ink", inkOn(body));
        // Disabled overrides even an ink given in the table.
        if (state == "disabled") ink = darker(body, 0.35);
        if (state == "pressed") ink = pressedInk(ink);
        double cx, cy, size;
        // The box is drawn in by 3 pixels to keep the sign off the edges.
        signPlace(e, l + 3, t + 3, r - 3, b - 3, a.number("signsize", 0.7), cx, cy, size);
        // A pressed sign moves one pixel right and down with its plate.
        drawSign(canvas, glyphs, sign, cx + (state == "pressed" ? 1 : 0), cy + (state == "pressed" ? 1 : 0), size, ink);
    }
    const std::string caption = e.arg("text");
    if (!caption.empty()) {
        // A name beside the sign (the sign at the left): what the picture stands for, in words.
        std::string words = caption;
        // The table splits its lines at white space, so a value writes a space as an underscore.
        for (char& c : words) c = c == '_' ? ' ' : c;
        // Beside a sign the words are centred in what is left after a square of the plate's
        // height: on a plate of 120x40 without margin they start from 40 and centre on 80.
        const double from = sign.empty() ? l : l + (b - t);
        const GlyphMask mask = glyphs.text(words, int(std::lround((b - t) * 0.36)));
        const Colour ink = a.colour("ink", inkOn(body));
        Glyphs::put(canvas, mask, (from + r) / 2, (t + b) / 2, state == "pressed" ? pressedInk(ink) : ink);
    }
    const Colour mark = a.colour("markc", Colour{40, 110, 200});
    drawMark(e, glyphs, canvas, state == "pressed" ? darker(mark, 0.3) : mark);
    return error.empty();
}

// Settles the ink first, since it depends on the back and the state, then paints the back, the
// rim, the sign and the mark in that order.
bool icon(const TableEntry& e, const Glyphs& glyphs, Canvas& canvas, std::string& error)
{
    const Args a{e, error};
    const std::string state = e.arg("state", "normal");
    const std::string back = e.arg("back", "none");
    Colour ink = a.colour("ink", Colour{48, 48, 48});
    const Colour on = a.colour("on", Colour{200, 200, 200});
    canvas.setEdgeColour(on);
    const double w = e.width, h = e.height;
    if (back != "none") {
        Colour backColour = a.colour("backc", Colour{60, 120, 200});
        // Darkened before the ink is chosen, so a default ink is judged against the colour really
        // painted.
        if (state == "pressed") backColour = darker(backColour, 0.2);
        canvas.setEdgeColour(backColour);
        if (back == "disc") {
            canvas.disc(w / 2, h / 2, std::min(w, h) / 2 - 0.5, backColour);
        } else {
            canvas.roundRect(0.5, 0.5, w - 0.5, h - 0.5, back == "square" ? 2 : std::min(w, h) * 0.2, backColour);
        }
        canvas.setEdgeColour(backColour);
        if (e.arg("ink").empty()) ink = inkOn(backColour);
        else if (state == "pressed") ink = pressedInk(ink);
    } else if (state == "pressed") {
        // A given ink darkens only if it is dark already; the default one always does.
        ink = e.arg("ink").empty() ? darker(ink, 0.3) : pressedInk(ink);
    }
    const std::string sign = e.arg("sign");
    if (sign.empty()) {
        error = "an icon needs sign=";
        return false;
    }
    double cx, cy, size;
    // With a back the sign is smaller by default, to leave some of the back showing round it.
    signPlace(e, 0, 0, w, h, a.number("size", back == "none" ? 0.9 : 0.7), cx, cy, size);
    if (!e.arg("outline").empty()) {
        // The rim: the sign drawn a pixel off all round in its colour, the sign over it.
        const Colour rim = a.colour("outline", Colour{40, 40, 40});
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) drawSign(canvas, glyphs, sign, cx + dx, cy + dy, size, rim);
    }
    drawSign(canvas, glyphs, sign, cx, cy, size, ink);
    drawMark(e, glyphs, canvas, a.colour("markc", Colour{40, 110, 200}));
    // Comes last so that the back, sign, rim and mark are greyed together.
    if (state == "disabled") canvas.grey(150);
    return error.empty();
}

// Lays out a card with the warning sign at the left and the part's sign at the right, mirrored
// about the middle, and the number below between them.
bool warning(const TableEntry& e, const Glyphs& glyphs, Canvas& canvas, std::string& error)
{
    const Args a{e, error};
    const double w = e.width, h = e.height;
    const Colour card = a.colour("card", Colour{246, 242, 230});
    const Colour ink{40, 40, 40};
    // The top stays clear for the window's own heading.
    const double top = h * 0.16, bottom = h * 0.92;
    canvas.setEdgeColour(Colour{200, 200, 200});
    // The shadow lies 2 pixels off, the red plate covers most of it, and the card set in by 3
    // leaves a red border of that width.
    canvas.roundRect(w * 0.06 + 2, top + 2, w * 0.94 + 2, bottom + 2, 12, Colour{90, 90, 90});
    canvas.roundRect(w * 0.06, top, w * 0.94, bottom, 12, Colour{150, 40, 30});
    canvas.roundRect(w * 0.06 + 3, top + 3, w * 0.94 - 3, bottom - 3, 10, card);
    canvas.setEdgeColour(card);
    // Taken from the height alone. At 480x272 the card is about 207 high and the signs 149, with
    // centres near 117 and 363; a much narrower picture would bring them together.
    const double size = (bottom - top) * 0.72;
    const double cy = (top + bottom) / 2;
    drawSign(canvas, glyphs, "warning", w * 0.06 + 14 + size / 2, cy, size, ink);
    const std::string sign = e.arg("sign");
    if (sign.empty()) {
        error = "a warning picture needs sign=";
        return false;
    }
    drawSign(canvas, glyphs, sign, w * 0.94 - 14 - size / 2, cy, size, ink);
    const std::string number = e.arg("number");
    if (!number.empty()) {
        // Six percent of the height, but at least 8: a height of 272 gives 16.
        const GlyphMask digits = glyphs.text(number, int(std::max(8.0, h * 0.06)));
        Glyphs::put(canvas, digits, w / 2, bottom - 6 - digits.h / 2.0, Colour{150, 40, 30});
    }
    return error.empty();
}

// Builds a background in layers: fill, weave, bar, scale, then the hole cut through them, and the
// sign last.
bool panel(const TableEntry& e, const Glyphs& glyphs, Canvas& canvas, std::string& error)
{
    const Args a{e, error};
    const Colour top = a.colour("top", Colour{230, 230, 230});
    // Without bottom= the shade runs from top to the same colour, which is a flat fill.
    const Colour bottom = a.colour("bottom", top);
    const double m = a.number("margin", 0);
    const double radius = a.number("radius", 0);
    // The margins stand only while area= is absent; a given area replaces them.
    double l = m, t = m, r = e.width - m, b = e.height - m;
    // Only the area is drawn (a tab of a column); the rest stays clear.
    a.rect("area", l, t, r, b);
    canvas.setEdgeColour(top);
    if (!e.arg("edge").empty()) {
        // The edge colour fills the whole area and the shade covers all but 1.5 pixels of it.
        canvas.roundRect(l, t, r, b, radius, a.colour("edge", top));
        canvas.shade(l + 1.5, t + 1.5, r - 1.5, b - 1.5, std::max(0.0, radius - 1), top, bottom);
    } else {
        canvas.shade(l, t, r, b, radius, top, bottom);
    }
    if (!e.arg("weave").empty()) {
        // A woven texture: threads of 4 pixels, crossing in a checker, inside the edge.
        const double inset = e.arg("edge").empty() ? 0 : 1.5;
        canvas.paint([&](double x, double y) { return Canvas::inRoundRect(x, y, l + inset, t + inset, r - inset, b - inset, std::max(0.0, radius - inset)); },
                     [&](double x, double y) {
                         // The checker adds 0 or 14 and the second term a fixed grain of 0 to 8,
                         // so v runs from -10 to 12. Pixel 0,0 gives -10, a darker thread; pixel
                         // 4,0 gives 14 + 1 - 10 = 5, a lighter one. Having no random part, it
                         // draws the same each time.
                         const int v = (int(x) / 4 + int(y) / 4) % 2 * 14 + (int(x) * 7 + int(y) * 13) % 9 - 10;
                         return v > 0 ? lighter(top, v / 120.0) : darker(top, -v / 120.0);
                     });
    }
    const double bar = a.number("bar", 0);
    if (bar > 0) canvas.rect(l + 1.5, t + 1.5, r - 1.5, t + bar, a.colour("barc", darker(top, 0.2)));
    const double ticks = a.number("ticks", 0);
    if (ticks > 0) {
        // A scale down the panel: a tick a step, every fifth one long.
        const Colour ink = a.colour("ink", inkOn(bottom));
        // The scale keeps 13 percent clear at both ends. With ticks=10 on a height of 200 it runs
        // from 26 to 174 in 11 lines, those numbered 0, 5 and 10 being long.
        const double first = t + (b - t) * 0.13, last = b - (b - t) * 0.13;
        for (int i = 0; i <= int(ticks); ++i) {
            const double y = first + (last - first) * i / ticks;
            const double from = l + (r - l) * (i % 5 == 0 ? 0.22 : 0.3);
            canvas.line({from, y}, {l + (r - l) * 0.42, y}, i % 5 == 0 ? 2 : 1.2, ink);
        }
    }
    // A window left clear, where the widgets under the picture show (a frame around a page).
    double hl, ht, hr, hb;
    // In pixels of the picture, not of the area. It must follow the fills to cut through them, and
    // come before the sign, which may then lie over the hole.
    if (a.rect("hole", hl, ht, hr, hb)) canvas.erase(hl, ht, hr, hb);
    const std::string sign = e.arg("sign");
    if (!sign.empty()) {
        double cx, cy, size;
        signPlace(e, l + 2, t + 2, r - 2, b - 2, a.number("signsize", 0.6), cx, cy, size);
        drawSign(canvas, glyphs, sign, cx, cy, size, a.colour("ink", inkOn(bottom)));
    }
    return error.empty();
}

// Chooses by pattern= alone and takes no colours from the table.
bool test(const TableEntry& e, const Glyphs& glyphs, Canvas& canvas, std::string& error)
{
    const std::string pattern = e.arg("pattern");
    const double w = e.width, h = e.height;
    if (pattern == "rgb") {
        // Full red, green and blue bands over a grey ramp: each channel and the steps between.
        const Colour bands[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int i = 0; i < 3; ++i) canvas.rect(w * i / 3, 0, w * (i + 1) / 3, h * 0.62, bands[i]);
        for (int step = 0; step < 16; ++step) {
            // 15 * 17 is 255, so the 16 steps reach from black to full white.
            const std::uint8_t v = std::uint8_t(step * 17);
            canvas.rect(w * step / 16, h * 0.62, w * (step + 1) / 16, h, Colour{v, v, v});
        }
        return true;
    }
    if (pattern == "bw") {
        // Eight rows, unless that makes cells under 4 pixels. The columns go on until the width is
        // covered, so the last may be cut: 480 / 34 needs 15. White is 254 here because
        // 255,255,255 is the colour transparentOf gives by default.
        const double cell = std::max(4.0, h / 8);
        for (int y = 0; y * cell < h; ++y)
            for (int x = 0; x * cell < w; ++x)
                canvas.rect(x * cell, y * cell, (x + 1) * cell, (y + 1) * cell, (x + y) % 2 ? Colour{0, 0, 0} : Colour{254, 254, 254});
        return true;
    }
    if (pattern == "machine") {
        // The machine drawn large and light: the tiles of the sensor and motor pages lie on it.
        canvas.setEdgeColour(Colour{230, 230, 230});
        drawSign(canvas, glyphs, "machine", w / 2, h / 2 + 6, std::min(w * 0.9, h * 1.1), Colour{214, 220, 228});
        return true;
    }
    error = "pattern=rgb, bw or machine expected";
    return false;
}

}  // namespace

// The fourth conversion catches trailing text, and the starting -1 fails the range check. The
// colour is left untouched on false.
bool readColour(const std::string& text, Colour& colour)
{
    int r = -1, g = -1, b = -1;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3) return false;
    if (r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255) return false;
    colour = Colour{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
    return true;
}

// Only the exact value "red" changes the answer; anything else means white.
Colour transparentOf(const TableEntry& entry)
{
    return entry.arg("clear") == "red" ? Colour{255, 0, 0} : Colour{255, 255, 255};
}

// Signs are checked before any painting, so an unknown name leaves the canvas as it was. A missing
// sign is no error here; the icon and warning rules refuse it themselves.
bool drawEntry(const TableEntry& entry, const Glyphs& glyphs, Canvas& canvas, std::string& error)
{
    for (const char* key : {"sign", "mark"}) {
        const std::string sign = entry.arg(key);
        if (!sign.empty() && !knownSign(glyphs, sign)) {
            error = std::string(key) + "=" + sign + " names no sign";
            return false;
        }
    }
    if (entry.kind == "plate") return plate(entry, glyphs, canvas, error);
    if (entry.kind == "icon") return icon(entry, glyphs, canvas, error);
    if (entry.kind == "warning") return warning(entry, glyphs, canvas, error);
    if (entry.kind == "panel") return panel(entry, glyphs, canvas, error);
    if (entry.kind == "test") return test(entry, glyphs, canvas, error);
    error = "no rule for the kind " + entry.kind;
    return false;
}

}  // namespace pictures

/*
 * Draws a sign, named by a string, as a square pictogram centred on a point of the canvas. The
 * prefix of the name chooses the way: "i:" takes a glyph of the icon font, "t:" renders text, and
 * any other name is looked up in a table of drawing functions. Those functions work in unit
 * coordinates through a Box, which scales them to the square and supplies the ink, so one drawing
 * serves all sizes. Parts are painted in order, and light details are laid over the ink last.
 */
#include "Pictograms.h"

#include <cmath>
#include <map>
#include <vector>

namespace pictures {

namespace {

// A shape drawn in a unit box: (0, 0) top left, (1, 1) bottom right, mapped onto the square.
struct Box {
    // A reference, so a Box must not outlive its canvas; drawSign() makes one just for the call.
    Canvas& c;
    // The square's top left corner and its side in canvas pixels. With x0 = 10 and s = 40, the
    // unit x 0.5 lands at 30. Values outside 0 to 1 are not cut off here and draw beyond the
    // square.
    double x0, y0, s;
    Colour ink;
    Point p(double x, double y) const { return {x0 + x * s, y0 + y * s}; }
    void rect(double l, double t, double r, double b) const { c.rect(x0 + l * s, y0 + t * s, x0 + r * s, y0 + b * s, ink); }
    void round(double l, double t, double r, double b, double radius) const
    {
        c.roundRect(x0 + l * s, y0 + t * s, x0 + r * s, y0 + b * s, radius * s, ink);
    }
    // The width never falls below 1.2 pixels, so thin strokes survive small sizes: 0.05 of a
    // 20-pixel sign would be 1 pixel and is raised.
    void line(double ax, double ay, double bx, double by, double w) const { c.line(p(ax, ay), p(bx, by), std::max(1.2, w * s), ink); }
    void disc(double x, double y, double r) const { c.disc(x0 + x * s, y0 + y * s, r * s, ink); }
    void ring(double x, double y, double inner, double outer) const { c.ring(x0 + x * s, y0 + y * s, inner * s, outer * s, ink); }
    void poly(std::initializer_list<Point> unit) const
    {
        std::vector<Point> points;
        for (const Point& q : unit) points.push_back(p(q.x, q.y));
        c.polygon(points, ink);
    }
    // An arrow head pointing up (dir -1) or down (dir 1) at (x, y).
    void head(double x, double y, double dir, double w) const { poly({{x - w, y - dir * w}, {x + w, y - dir * w}, {x, y}}); }
    // The shaft stops where the head's base begins, and to is the tip. From 0.6 to 0.12 with w =
    // 0.1 the arrow points up: the shaft ends at 0.22 and the head fills 0.22 to 0.12.
    void arrow(double x, double from, double to, double w) const
    {
        const double dir = to > from ? 1 : -1;
        line(x, from, x, to - dir * w, w * 0.45);
        head(x, to, dir, w);
    }
};

// The lift is added to y, so a negative one raises the foot. The last bar is the ground and stays
// put, which makes the lift visible as a wider gap.
void footAlone(const Box& b, double lift)
{
    b.rect(0.36, 0.08 + lift, 0.5, 0.52 + lift);
    b.poly({{0.28, 0.5 + lift}, {0.58, 0.5 + lift}, {0.62, 0.68 + lift}, {0.22, 0.68 + lift}});
    b.round(0.12, 0.68 + lift, 0.72, 0.78 + lift, 0.04);
    b.rect(0.08, 0.9, 0.92, 0.94);
}

void foot(const Box& b, bool up)
{
    // Shank, ankle and sole of a presser foot; the arrow says where the foot goes.
    const double lift = up ? -0.12 : 0.0;
    footAlone(b, lift);
    if (up) {
        b.arrow(0.82, 0.6, 0.12, 0.1);
    } else {
        b.arrow(0.82, 0.1, 0.6, 0.1);
    }
}

// top is the shank's upper end and bottom the tip. The shank takes 0.2 and the point 0.08, so the
// two must lie more than 0.28 apart for the blade to have any straight part.
void needle(const Box& b, double top, double bottom)
{
    b.rect(0.4, top, 0.52, top + 0.2);
    b.poly({{0.43, top + 0.2}, {0.49, top + 0.2}, {0.49, bottom - 0.08}, {0.46, bottom}, {0.43, bottom - 0.08}});
}

void needleMove(const Box& b, bool up)
{
    // The two bars drawn next leave a gap from 0.3 to 0.62 at height 0.8. The raised needle ends
    // above it at 0.72, the lowered one passes through it to 0.95.
    needle(b, up ? 0.05 : 0.2, up ? 0.72 : 0.95);
    b.rect(0.08, 0.8, 0.3, 0.84);
    b.rect(0.62, 0.8, 0.92, 0.84);
    if (up) {
        b.arrow(0.78, 0.66, 0.1, 0.1);
    } else {
        b.arrow(0.78, 0.12, 0.68, 0.1);
    }
}

// Rings leave their holes unpainted, so the background shows between the parts.
void bobbin(const Box& b)
{
    b.ring(0.5, 0.5, 0.3, 0.42);
    b.ring(0.5, 0.5, 0.14, 0.22);
    b.disc(0.5, 0.5, 0.07);
}

void spool(const Box& b)
{
    b.round(0.22, 0.08, 0.78, 0.18, 0.03);
    b.round(0.22, 0.82, 0.78, 0.92, 0.03);
    // Seven bands of thread, the last from 0.76 to 0.81, just clear of the lower flange at 0.82.
    for (double y = 0.22; y < 0.8; y += 0.09) b.rect(0.3, y, 0.7, y + 0.05);
}

void tension(const Box& b)
{
    b.ring(0.5, 0.55, 0.3, 0.38);
    for (int i = 0; i <= 6; ++i) {
        // y grows downwards, so the angles run from the lower left over the top to the lower
        // right, 0.85 to 2.17 times pi. The fourth of the seven ticks stands almost upright, and
        // the scale stays open at the bottom.
        const double a = M_PI * (0.85 + i * 0.22);
        b.line(0.5 + 0.4 * std::cos(a), 0.55 + 0.4 * std::sin(a), 0.5 + 0.47 * std::cos(a), 0.55 + 0.47 * std::sin(a), 0.05);
    }
    b.line(0.5, 0.55, 0.7, 0.3, 0.08);
    b.disc(0.5, 0.55, 0.08);
}

void stitchLength(const Box& b)
{
    // Four dashes, starting at 0.08, 0.3, 0.52 and 0.74; the double arrow below them spans the
    // row.
    for (double x = 0.08; x < 0.9; x += 0.22) b.line(x, 0.35, x + 0.14, 0.35, 0.07);
    b.line(0.1, 0.7, 0.9, 0.7, 0.05);
    b.poly({{0.06, 0.7}, {0.18, 0.62}, {0.18, 0.78}});
    b.poly({{0.94, 0.7}, {0.82, 0.62}, {0.82, 0.78}});
}

void stitchWidth(const Box& b)
{
    double x = 0.12;
    // Even strokes rise from 0.8 to 0.2 and odd ones fall back, so each starts where the last one
    // ended and the zigzag is unbroken. It ends at 0.76, which leaves room for the upright arrow
    // at 0.86.
    for (int i = 0; i < 4; ++i, x += 0.16) b.line(x, i % 2 ? 0.2 : 0.8, x + 0.16, i % 2 ? 0.8 : 0.2, 0.07);
    b.line(0.86, 0.12, 0.86, 0.88, 0.05);
    b.poly({{0.86, 0.06}, {0.78, 0.18}, {0.94, 0.18}});
    b.poly({{0.86, 0.94}, {0.78, 0.82}, {0.94, 0.82}});
}

void feedDog(const Box& b)
{
    b.rect(0.1, 0.6, 0.9, 0.72);
    // Four right-angled teeth standing on the bar's upper edge at 0.6, each with its tip on the
    // right.
    for (double x = 0.12; x < 0.85; x += 0.19) b.poly({{x, 0.6}, {x + 0.16, 0.6}, {x + 0.16, 0.42}});
    b.line(0.1, 0.86, 0.9, 0.86, 0.05);
}

void sensorFoot(const Box& b)
{
    // The stitch-regulator foot: a wide sole with the optical eye.
    b.rect(0.42, 0.06, 0.56, 0.38);
    b.round(0.14, 0.36, 0.86, 0.62, 0.1);
    b.round(0.06, 0.62, 0.94, 0.76, 0.05);
    // Box draws in its ink only, so a part in another colour goes straight to the canvas with the
    // scaling written out. It must follow the body, which would otherwise cover it.
    b.c.ring(b.x0 + 0.5 * b.s, b.y0 + 0.49 * b.s, 0.06 * b.s, 0.1 * b.s, Colour{250, 250, 250});
    b.line(0.28, 0.86, 0.72, 0.86, 0.04);
    b.line(0.36, 0.94, 0.64, 0.94, 0.04);
}

void hoop(const Box& b)
{
    b.c.roundRect(b.x0 + 0.1 * b.s, b.y0 + 0.16 * b.s, b.x0 + 0.9 * b.s, b.y0 + 0.84 * b.s, 0.14 * b.s, b.ink);
    // The frame is what remains of the ink around this lighter inner shape, 0.08 wide on each
    // side. The inside is therefore painted, not left clear.
    b.c.roundRect(b.x0 + 0.18 * b.s, b.y0 + 0.24 * b.s, b.x0 + 0.82 * b.s, b.y0 + 0.76 * b.s, 0.08 * b.s, Colour{250, 250, 250});
    b.rect(0.44, 0.06, 0.56, 0.18);
}

void machine(const Box& b)
{
    // A sewing machine: bed, pillar, arm and head with the needle.
    b.round(0.04, 0.78, 0.96, 0.9, 0.03);
    b.round(0.7, 0.24, 0.88, 0.8, 0.04);
    b.round(0.12, 0.16, 0.88, 0.36, 0.06);
    b.round(0.12, 0.16, 0.3, 0.62, 0.04);
    b.rect(0.2, 0.62, 0.22, 0.74);
    b.rect(0.14, 0.7, 0.28, 0.73);
    b.c.roundRect(b.x0 + 0.5 * b.s, b.y0 + 0.4 * b.s, b.x0 + 0.66 * b.s, b.y0 + 0.56 * b.s, 0.02 * b.s, Colour{250, 250, 250});
}

// A needle that reads at key size: a wide shank and a blade with its eye left open.
void boldNeedle(const Box& b, double x, double top, double bottom)
{
    b.rect(x - 0.09, top, x + 0.09, top + 0.22);
    b.poly({{x - 0.055, top + 0.22}, {x + 0.055, top + 0.22}, {x + 0.055, bottom - 0.1}, {x, bottom}, {x - 0.055, bottom - 0.1}});
    // The eye is painted over the blade in a light colour. It spans 0.22 to 0.13 above the tip and
    // so stays clear of the taper, which begins at 0.1.
    b.c.roundRect(b.x0 + (x - 0.02) * b.s, b.y0 + (bottom - 0.22) * b.s, b.x0 + (x + 0.02) * b.s, b.y0 + (bottom - 0.13) * b.s,
                  0.02 * b.s, Colour{250, 250, 250});
}

// Sewing: the needle over a seam of stitches.
void sewing(const Box& b)
{
    boldNeedle(b, 0.5, 0.04, 0.72);
    for (double x = 0.06; x < 0.9; x += 0.24) b.line(x, 0.86, x + 0.15, 0.86, 0.08);
}

// A half stitch: the needle and one step of half its length, between the two ends of a stitch.
void halfStitch(const Box& b)
{
    boldNeedle(b, 0.3, 0.04, 0.66);
    b.line(0.06, 0.84, 0.3, 0.84, 0.08);
    // Thinner than the step before it, so that the step stands out: on a 30-pixel sign 2.4 pixels
    // against 1.2, the least width line() allows.
    b.line(0.3, 0.84, 0.94, 0.84, 0.03);
    b.arrow(0.72, 0.12, 0.48, 0.09);
    b.rect(0.6, 0.56, 0.84, 0.6);
}

// The threader: its hook at the needle's eye and the arrow of its way back up.
void threader(const Box& b)
{
    boldNeedle(b, 0.34, 0.04, 0.94);
    b.rect(0.5, 0.62, 0.74, 0.68);
    // The hook ends at (0.4, 0.75), right beside the blade's edge at 0.395 and level with the eye,
    // which reaches from 0.72 to 0.81 for this needle.
    b.line(0.5, 0.65, 0.4, 0.75, 0.05);
    b.rect(0.68, 0.2, 0.74, 0.66);
    b.arrow(0.88, 0.7, 0.1, 0.09);
}

// The bobbin winder: a bobbin seen from the side on its spindle, the arrow of its turn above it.
void winder(const Box& b)
{
    b.rect(0.06, 0.62, 0.94, 0.68);
    b.round(0.24, 0.38, 0.32, 0.92, 0.02);
    b.round(0.64, 0.38, 0.72, 0.92, 0.02);
    for (double y = 0.46; y < 0.86; y += 0.1) b.rect(0.32, y, 0.64, y + 0.06);
    constexpr int kSteps = 12;
    // An arc over the top from left to right, made of 12 short chords whose round ends close the
    // joints between them.
    const double from = M_PI * 1.12, to = M_PI * 1.8;
    for (int i = 0; i < kSteps; ++i) {
        const double a0 = from + (to - from) * i / kSteps, a1 = from + (to - from) * (i + 1) / kSteps;
        b.line(0.48 + 0.36 * std::cos(a0), 0.5 + 0.36 * std::sin(a0), 0.48 + 0.36 * std::cos(a1), 0.5 + 0.36 * std::sin(a1), 0.07);
    }
    // The arc's last point, from which the arrow head is placed, so that the head follows if the
    // angles change.
    const double ex = 0.48 + 0.36 * std::cos(to), ey = 0.5 + 0.36 * std::sin(to);
    b.poly({{ex - 0.04, ey - 0.12}, {ex + 0.14, ey + 0.0}, {ex - 0.04, ey + 0.1}});
}

// A display on its stand, its screen dark (black) or lit, with its light above it (white).
void screen(const Box& b, bool lit)
{
    b.round(0.1, 0.16, 0.9, 0.72, 0.05);
    // The lit colour is 254, not 255, so it differs from the white that png() takes as transparent
    // by default and is written as it is.
    b.c.roundRect(b.x0 + 0.16 * b.s, b.y0 + 0.22 * b.s, b.x0 + 0.84 * b.s, b.y0 + 0.66 * b.s, 0.02 * b.s,
                  lit ? Colour{254, 254, 254} : Colour{0, 0, 0});
    b.rect(0.44, 0.72, 0.56, 0.84);
    b.round(0.3, 0.84, 0.7, 0.9, 0.02);
    // The strokes that follow lean outwards with their distance from the middle: the one at 0.22
    // ends near 0.18, the one at 0.5 is upright.
    if (!lit) return;
    // The light of the lit screen, above it.
    for (double x : {0.22, 0.5, 0.78}) b.line(x, 0.02, x + (x - 0.5) * 0.15, 0.1, 0.05);
}

void warningSign(const Box& b)
{
    b.poly({{0.5, 0.06}, {0.96, 0.9}, {0.04, 0.9}});
    const Colour inner{255, 210, 40};
    // The smaller triangle covers the middle of the first and leaves an ink border; the mark has
    // to come after it to be seen.
    b.c.polygon({b.p(0.5, 0.2), b.p(0.85, 0.83), b.p(0.15, 0.83)}, inner);
    const Box mark{b.c, b.x0, b.y0, b.s, b.ink};
    mark.round(0.46, 0.36, 0.54, 0.64, 0.03);
    mark.disc(0.5, 0.73, 0.05);
}

using Drawer = void (*)(const Box&);

// The one list of drawn signs, used by both knownSign() and drawSign(), so a new entry serves
// both. It is built on the first call and kept, which makes returning a reference valid. The
// lambdas capture nothing and so fit the plain function pointer.
const std::map<std::string, Drawer>& ownSigns()
{
    static const std::map<std::string, Drawer> signs{
        {"foot-up", [](const Box& b) { foot(b, true); }},
        {"foot-down", [](const Box& b) { foot(b, false); }},
        {"foot", [](const Box& b) { footAlone(b, 0.0); }},
        {"needle-up", [](const Box& b) { needleMove(b, true); }},
        {"needle-down", [](const Box& b) { needleMove(b, false); }},
        {"needle", [](const Box& b) { needle(b, 0.05, 0.95); }},
        {"bobbin", bobbin},
        {"spool", spool},
        {"tension", tension},
        {"stitch-length", stitchLength},
        {"stitch-width", stitchWidth},
        {"feed-dog", feedDog},
        {"sensor-foot", sensorFoot},
        {"hoop", hoop},
        {"machine", machine},
        {"warning", warningSign},
        {"sewing", sewing},
        {"half-stitch", halfStitch},
        {"threader", threader},
        {"winder", winder},
        {"screen-black", [](const Box& b) { screen(b, false); }},
        {"screen-white", [](const Box& b) { screen(b, true); }},
    };
    return signs;
}

}  // namespace

// Tells whether drawSign() has something to draw for the name. A bare "t:" has no text and counts
// as unknown.
bool knownSign(const Glyphs& glyphs, const std::string& sign)
{
    if (sign.rfind("i:", 0) == 0) return glyphs.hasIcon(sign.substr(2));
    if (sign.rfind("t:", 0) == 0) return sign.size() > 2;
    return ownSigns().count(sign) != 0;
}

// Reports no error: an unknown icon or sign leaves the canvas as it was, so a caller that wants a
// message has to ask knownSign() first.
void drawSign(Canvas& canvas, const Glyphs& glyphs, const std::string& sign, double cx, double cy, double size, Colour ink)
{
    if (sign.rfind("i:", 0) == 0) {
        Glyphs::put(canvas, glyphs.icon(sign.substr(2), int(std::lround(size))), cx, cy, ink);
        return;
    }
    if (sign.rfind("t:", 0) == 0) {
        std::string text = sign.substr(2);
        // An underscore in the name stands for a blank in the text shown.
        for (char& c : text) c = c == '_' ? ' ' : c;
        // For a size of 40 the height starts at 25 pixels, and the loop lowers it one by one while
        // the mask is wider than 60. The last height tried is 7; a text still too wide then is
        // drawn as it is.
        GlyphMask mask = glyphs.text(text, int(std::lround(size * 0.62)));
        // Long words shrink to the box.
        for (int h = int(std::lround(size * 0.62)); mask.w > size * 1.5 && h > 6; --h) mask = glyphs.text(text, h);
        Glyphs::put(canvas, mask, cx, cy, ink);
        return;
    }
    const auto found = ownSigns().find(sign);
    // The Box wants the top left corner, hence half the size is taken off the centre.
    if (found != ownSigns().end()) found->second(Box{canvas, cx - size / 2, cy - size / 2, size, ink});
}

}  // namespace pictures

/*
 * Draws shapes and masks onto a pixel grid and turns the result into an RGB PNG. The shape methods
 * reduce themselves to a yes-or-no point test, which fill() or paint() samples 16 times a pixel;
 * the share of hits goes to blend(), the one place where drawing changes a pixel. Each pixel has a
 * colour and a clear mark, and the mark decides both how blend() mixes and what png() writes.
 * Drawing order matters, since later shapes mix over earlier ones.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "../PngEncode.h"

namespace pictures {

namespace {

// Rounds before clamping, so 127.5 becomes 128 and a value outside 0 to 255 stops at the nearer
// end instead of wrapping.
std::uint8_t channel(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Undoes the sRGB transfer curve, with its straight part near black, because luminance weights
// apply to linear light and not to stored values.
double linear(std::uint8_t v)
{
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

}  // namespace

Colour mix(Colour a, Colour b, double f)
{
    return {channel(a.r + (b.r - a.r) * f), channel(a.g + (b.g - a.g) * f), channel(a.b + (b.b - a.b) * f)};
}

Colour darker(Colour c, double f)
{
    return mix(c, Colour{0, 0, 0}, f);
}

Colour lighter(Colour c, double f)
{
    return mix(c, Colour{255, 255, 255}, f);
}

double luminance(Colour c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The order of the arguments does not matter, as the lighter colour goes on top. Adding 0.05 keeps
// the divisor above zero: black and white give 1.05 / 0.05 = 21, equal colours give 1.
double contrast(Colour a, Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Canvas::Canvas(int width, int height)
    : m_w(width), m_h(height), m_px(std::size_t(width) * height, Colour{255, 255, 255}),
      m_clear(std::size_t(width) * height, true)
{
}

// Coverage does not add up over a clear pixel: two shapes that each cover 7/16 of it both return
// early and leave it clear. After the first accepted draw the pixel mixes with its own colour
// instead of the edge colour.
void Canvas::blend(int x, int y, Colour c, double coverage)
{
    if (x < 0 || y < 0 || x >= m_w || y >= m_h || coverage <= 0.0) return;
    const std::size_t i = index(x, y);
    if (m_clear[i]) {
        // Over a clear pixel: drawn where the shape covers half of it, its edge mixed with the
        // colour the picture lies on.
        if (coverage < 0.5) return;
        m_px[i] = mix(m_edge, c, std::min(1.0, coverage));
        m_clear[i] = false;
        return;
    }
    m_px[i] = mix(m_px[i], c, std::min(1.0, coverage));
}

// The four bounds only limit which pixels are tested; the shape alone decides what is drawn. A
// negative right or bottom means the canvas edge, so a shape lying wholly off the left side costs
// a full scan but still draws nothing there.
void Canvas::fill(const Shape& shape, Colour c, double left, double top, double right, double bottom)
{
    if (right < 0) right = m_w;
    if (bottom < 0) bottom = m_h;
    // One pixel more on each side, cut to the canvas, so that rounding never drops a partly
    // covered edge pixel.
    const int x0 = std::max(0, int(std::floor(left)) - 1), x1 = std::min(m_w - 1, int(std::ceil(right)) + 1);
    const int y0 = std::max(0, int(std::floor(top)) - 1), y1 = std::min(m_h - 1, int(std::ceil(bottom)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += shape(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
            // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel. A straight edge at x =
            // 10.5 gives pixel 10 two columns of four, 8/16, which is just enough to draw on a
            // clear pixel.
            blend(x, y, c, hits / 16.0);
        }
    }
}

void Canvas::paint(const Shape& shape, const std::function<Colour(double, double)>& colour)
{
    for (int y = 0; y < m_h; ++y) {
        for (int x = 0; x < m_w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += shape(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
            // The colour is asked once, at the pixel's centre, and only for pixels the shape
            // touches.
            if (hits) blend(x, y, colour(x + 0.5, y + 0.5), hits / 16.0);
        }
    }
}

bool Canvas::inRoundRect(double x, double y, double l, double t, double r, double b, double radius)
{
    if (x < l || x > r || y < t || y > b) return false;
    // dx and dy say how far the point reaches into a corner zone and are 0 between the zones, so
    // only corners can fail the circle test. In a box from 0 to 10 with radius 2, the point (0.5,
    // 0.5) gives 1.5 and 1.5: 4.5 is more than 4, so it lies outside.
    const double dx = x < l + radius ? l + radius - x : x > r - radius ? x - (r - radius) : 0;
    const double dy = y < t + radius ? t + radius - y : y > b - radius ? y - (b - radius) : 0;
    return dx * dx + dy * dy <= radius * radius;
}

void Canvas::rect(double l, double t, double r, double b, Colour c)
{
    fill([=](double x, double y) { return x >= l && x <= r && y >= t && y <= b; }, c, l, t, r, b);
}

void Canvas::roundRect(double l, double t, double r, double b, double radius, Colour c)
{
    fill([=](double x, double y) { return inRoundRect(x, y, l, t, r, b, radius); }, c, l, t, r, b);
}

void Canvas::disc(double cx, double cy, double radius, Colour c)
{
    fill([=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; }, c,
         cx - radius, cy - radius, cx + radius, cy + radius);
}

void Canvas::ring(double cx, double cy, double inner, double outer, Colour c)
{
    fill(
        [=](double x, double y) {
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= outer * outer && d >= inner * inner;
        },
        c, cx - outer, cy - outer, cx + outer, cy + outer);
}

void Canvas::polygon(const std::vector<Point>& points, Colour c)
{
    double l = m_w, t = m_h, r = 0, b = 0;
    for (const Point& p : points) {
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
    fill(
        [&](double x, double y) {
            bool inside = false;
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const Point& a = points[i];
                const Point& e = points[j];
                // Even-odd rule: each edge crossed to the right of the point flips the answer. A
                // level edge fails the first test, which also keeps the division from meeting a
                // zero height.
                if ((a.y > y) != (e.y > y) && x < (e.x - a.x) * (y - a.y) / (e.y - a.y) + a.x) inside = !inside;
            }
            return inside;
        },
        c, l, t, r, b);
}

void Canvas::line(Point a, Point b, double width, Colour c)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The floor avoids a division by zero when both ends are the same point; the polygon then has
    // no area and the two discs draw a dot.
    const double length = std::max(1e-9, std::hypot(dx, dy));
    // Half the width, at right angles to the line. From (0, 0) to (10, 0) with width 4 this is (0,
    // 2), so the corners lie at y = 2 and y = -2, and the discs round off the ends.
    const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, c);
    disc(a.x, a.y, width / 2, c);
    disc(b.x, b.y, width / 2, c);
}

void Canvas::shade(double l, double t, double r, double b, double radius, Colour top, Colour bottom)
{
    paint([=](double x, double y) { return inRoundRect(x, y, l, t, r, b, radius); },
          [=](double, double y) { return mix(top, bottom, b > t ? std::clamp((y - t) / (b - t), 0.0, 1.0) : 0.0); });
}

void Canvas::mask(const std::vector<std::uint8_t>& coverage, int w, int h, int x, int y, Colour c)
{
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) blend(x + col, y + row, c, coverage[std::size_t(row) * w + col] / 255.0);
}

void Canvas::erase(double l, double t, double r, double b)
{
    // Starts at the first pixel whose centre is not before the edge: 2.5 gives pixel 2, 2.6 gives
    // pixel 3.
    for (int y = std::max(0, int(std::ceil(t - 0.5))); y < m_h && y + 0.5 <= b; ++y) {
        for (int x = std::max(0, int(std::ceil(l - 0.5))); x < m_w && x + 0.5 <= r; ++x) {
            m_clear[index(x, y)] = true;
            m_px[index(x, y)] = Colour{255, 255, 255};
        }
    }
}

void Canvas::grey(int lift)
{
    for (std::size_t i = 0; i < m_px.size(); ++i) {
        if (m_clear[i]) continue;
        const Colour c = m_px[i];
        // Maps brightness 0 to 255 onto lift to 250 in whole numbers. With a lift of 100, black
        // becomes 100, 128 becomes 100 + 75 = 175 and white becomes 250.
        const int level = std::min(250, lift + (c.r + c.g + c.b) / 3 * (250 - lift) / 255);
        m_px[i] = Colour{std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)};
    }
}

std::vector<std::uint8_t> Canvas::png(Colour transparent) const
{
    std::vector<std::uint8_t> out;
    tools_png::appendPng(out, m_w, m_h, false, 6, [&](int y, std::uint8_t* row) {
        for (int x = 0; x < m_w; ++x) {
            Colour c = m_px[index(x, y)];
            if (m_clear[index(x, y)]) {
                c = transparent;
            } else if (c == transparent) {
                // Moves red and green one step, upwards from 0 so that they do not wrap to 255:
                // white becomes (254, 254, 255) and pure red (254, 1, 0).
                c.g = c.g > 0 ? std::uint8_t(c.g - 1) : std::uint8_t(1);
                c.r = c.r > 0 ? std::uint8_t(c.r - 1) : std::uint8_t(1);
            }
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
    }, "make_pictures");
    return out;
}

}  // namespace pictures

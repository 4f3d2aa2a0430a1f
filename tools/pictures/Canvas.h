// The drawing surface of the picture maker: RGB pixels with a "clear" mark, shapes drawn with
// anti-aliased edges (coverage from 4 x 4 samples a pixel), and the PNG encoding. A clear pixel
// is written in the picture's transparent colour (white, red for two pictures); drawn art never
// keeps that colour (one step off it), so only what was left clear lets the screen behind
// show through. An edge over a clear pixel blends with the canvas's edge colour (the
// colour the picture is expected to lie on) and is drawn where it covers half the pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

// Mixes a and b: f = 0 gives a, 1 gives b.
Colour mix(Colour a, Colour b, double f);
Colour darker(Colour c, double f);
Colour lighter(Colour c, double f);
// The relative luminance (sRGB) and the contrast ratio of two colours.
double luminance(Colour c);
double contrast(Colour a, Colour b);

struct Point {
    double x, y;
};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return m_w; }
    int height() const { return m_h; }
    // The colour under a picture with clear parts, for the edges drawn over them.
    void setEdgeColour(Colour c) { m_edge = c; }

    // A shape is a test of a point in picture coordinates (pixel centres at +0.5).
    using Shape = std::function<bool(double x, double y)>;
    void fill(const Shape& shape, Colour c, double left = 0, double top = 0, double right = -1, double bottom = -1);
    // A colour per point (gradients), inside the shape.
    void paint(const Shape& shape, const std::function<Colour(double x, double y)>& colour);

    void rect(double l, double t, double r, double b, Colour c);
    void roundRect(double l, double t, double r, double b, double radius, Colour c);
    void disc(double cx, double cy, double radius, Colour c);
    void ring(double cx, double cy, double inner, double outer, Colour c);
    void polygon(const std::vector<Point>& points, Colour c);
    void line(Point a, Point b, double width, Colour c);
    // A vertical shade inside the rounded rectangle.
    void shade(double l, double t, double r, double b, double radius, Colour top, Colour bottom);
    // Lays an 8-bit coverage mask (w x h, row by row) at (x, y) in the colour.
    void mask(const std::vector<std::uint8_t>& coverage, int w, int h, int x, int y, Colour c);
    // Leaves the pixels whose centres lie in the rectangle clear again.
    void erase(double l, double t, double r, double b);
    // Greys every drawn pixel (its level from its brightness, lifted by the amount).
    void grey(int lift);

    bool clear(int x, int y) const { return m_clear[index(x, y)]; }
    Colour at(int x, int y) const { return m_px[index(x, y)]; }

    // The PNG file (8-bit RGB): clear pixels in the transparent colour, drawn ones never in it.
    std::vector<std::uint8_t> png(Colour transparent = Colour{255, 255, 255}) const;

    static bool inRoundRect(double x, double y, double l, double t, double r, double b, double radius);

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * m_w + x; }
    void blend(int x, int y, Colour c, double coverage);

    int m_w, m_h;
    std::vector<Colour> m_px;
    std::vector<bool> m_clear;
    Colour m_edge{128, 128, 128};
};

}  // namespace pictures

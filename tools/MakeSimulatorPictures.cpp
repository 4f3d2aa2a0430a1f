// Draws the simulator window's pictures from the rectangles of its widgets and writes them as
// a C++ source of built-in records: each picture a "png" record (the three letters and a PNG
// file), the two small kit pictures as 32-bit pixel rows with white transparent.
//
//     make_simulator_pictures <output.cpp>
//
// The machine picture keeps the controls where the window places them: the screen hole
// (247, 91)-(726, 362), the home key (460, 366)-(516, 422), the handle's key blocks
// (238-346 and 631-737, 798-820), the bobbin winder (774, 129)-(827, 248), the needle area
// (464, 710)-(510, 786) and the fabric under it. Pure white is kept out of opaque art, because
// white is the transparent colour wherever a picture is shown.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PngEncode.h"

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kClear{255, 255, 255, 0};

class Image {
public:
    Image(int width, int height, Rgba fill) : w(width), h(height), pixels(std::size_t(width) * height, fill) {}

    void set(int x, int y, Rgba c)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        pixels[std::size_t(y) * w + x] = c;
    }
    void rect(int l, int t, int r, int b, Rgba c)
    {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) set(x, y, c);
    }
    void frame(int l, int t, int r, int b, Rgba c)
    {
        for (int x = l; x <= r; ++x) set(x, t, c), set(x, b, c);
        for (int y = t; y <= b; ++y) set(l, y, c), set(r, y, c);
    }
    // A rectangle with corners of the radius.
    void rounded(int l, int t, int r, int b, int radius, Rgba c)
    {
        for (int y = t; y <= b; ++y) {
            for (int x = l; x <= r; ++x) {
                const int dx = x < l + radius ? l + radius - x : x > r - radius ? x - (r - radius) : 0;
                const int dy = y < t + radius ? t + radius - y : y > b - radius ? y - (b - radius) : 0;
                if (dx * dx + dy * dy <= radius * radius) set(x, y, c);
            }
        }
    }
    void disc(double cx, double cy, double radius, Rgba c)
    {
        for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
            for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) set(x, y, c);
    }
    void ring(double cx, double cy, double inner, double outer, Rgba c)
    {
        for (int y = int(cy - outer) - 1; y <= int(cy + outer) + 1; ++y) {
            for (int x = int(cx - outer) - 1; x <= int(cx + outer) + 1; ++x) {
                const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d <= outer * outer && d >= inner * inner) set(x, y, c);
            }
        }
    }
    void line(int x0, int y0, int x1, int y1, int width, Rgba c)
    {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int i = 0; i < steps; ++i) {
            const double t = steps == 1 ? 0.0 : double(i) / (steps - 1);
            const int x = int(std::lround(x0 + t * (x1 - x0)));
            const int y = int(std::lround(y0 + t * (y1 - y0)));
            rect(x - width / 2, y - width / 2, x + (width - 1) / 2, y + (width - 1) / 2, c);
        }
    }
    // A vertical shade from the top colour to the bottom one.
    void shade(int l, int t, int r, int b, Rgba top, Rgba bottom)
    {
        for (int y = t; y <= b; ++y) {
            const double f = b == t ? 0.0 : double(y - t) / (b - t);
            const Rgba c{std::uint8_t(top.r + f * (bottom.r - top.r)), std::uint8_t(top.g + f * (bottom.g - top.g)),
                         std::uint8_t(top.b + f * (bottom.b - top.b)), 255};
            for (int x = l; x <= r; ++x) set(x, y, c);
        }
    }

    int w, h;
    std::vector<Rgba> pixels;
};

// The "png" record of the image: RGB when opaque, else RGBA.
std::vector<std::uint8_t> encode(const Image& image, bool alpha)
{
    std::vector<std::uint8_t> out{'p', 'n', 'g'};
    tools_png::appendPng(out, image.w, image.h, alpha, 9, [&](int y, std::uint8_t* row) {
        std::size_t n = 0;
        for (int x = 0; x < image.w; ++x) {
            const Rgba& c = image.pixels[std::size_t(y) * image.w + x];
            row[n++] = c.r;
            row[n++] = c.g;
            row[n++] = c.b;
            if (alpha) row[n++] = c.a;
        }
    }, "make_simulator_pictures");
    return out;
}

constexpr Rgba kBody{236, 234, 228, 255};
constexpr Rgba kBodyEdge{150, 150, 146, 255};
constexpr Rgba kShadow{205, 203, 196, 255};
constexpr Rgba kBezel{58, 60, 66, 255};
constexpr Rgba kScreen{16, 18, 22, 255};
constexpr Rgba kMetal{170, 174, 180, 255};
constexpr Rgba kDarkMetal{110, 114, 120, 255};
constexpr Rgba kHandle{72, 74, 80, 255};
constexpr Rgba kKeyBlock{120, 124, 132, 255};
constexpr Rgba kKey{176, 180, 188, 255};
constexpr Rgba kFabric{70, 96, 150, 255};
constexpr Rgba kFabricWeave{78, 104, 158, 255};
constexpr Rgba kAccent{200, 40, 60, 255};

Image machine()
{
    Image m(978, 900, Rgba{188, 196, 206, 255});
    m.shade(0, 0, 977, 899, Rgba{206, 212, 220, 255}, Rgba{150, 158, 170, 255});
    // Table top.
    m.rect(0, 780, 977, 899, Rgba{132, 112, 92, 255});
    // Bed, needle plate and fabric.
    m.rounded(150, 770, 960, 899, 18, kBodyEdge);
    m.rounded(152, 772, 958, 899, 16, kShadow);
    m.rect(360, 796, 598, 899, kFabric);
    for (int y = 796; y <= 899; y += 4) m.line(360, y, 598, y, 1, kFabricWeave);
    m.rect(430, 784, 546, 800, kMetal);
    m.frame(430, 784, 546, 800, kDarkMetal);
    // Pillar and upper arm.
    m.rounded(740, 300, 930, 790, 24, kBodyEdge);
    m.rounded(742, 302, 928, 788, 22, kBody);
    m.rounded(170, 28, 930, 470, 40, kBodyEdge);
    m.rounded(172, 30, 928, 468, 38, kBody);
    m.rect(172, 440, 928, 444, kShadow);
    // Head over the needle.
    m.rounded(420, 440, 556, 712, 16, kBodyEdge);
    m.rounded(422, 442, 554, 710, 14, kBody);
    m.rect(460, 700, 514, 712, kDarkMetal);
    // The needle area behind the bars: the shadow of the head.
    m.rect(464, 710, 510, 786, Rgba{96, 100, 108, 255});
    // Display bezel with the screen hole and the home key under it.
    m.rounded(226, 72, 748, 436, 14, kBezel);
    m.rect(246, 90, 727, 363, kScreen);
    m.disc(488, 394, 27, kKeyBlock);
    m.ring(488, 394, 22, 27, kDarkMetal);
    m.ring(488, 394, 8, 10, kBody);
    m.rect(487, 383, 489, 393, kBody);
    // Bobbin winder at the right of the head: a spindle with a bobbin and its switch.
    m.rounded(774, 129, 827, 248, 10, kBodyEdge);
    m.rounded(776, 131, 825, 246, 8, kShadow);
    m.rect(798, 140, 803, 236, kDarkMetal);
    m.rounded(786, 160, 815, 200, 6, kMetal);
    m.rect(786, 176, 815, 184, kAccent);
    m.rounded(790, 214, 811, 236, 5, kHandle);
    // The handle bar with its two key blocks.
    m.rounded(226, 792, 750, 826, 8, kHandle);
    for (const auto& block : {std::pair{236, 348}, std::pair{629, 739}}) {
        m.rounded(block.first, 796, block.second, 822, 5, kKeyBlock);
    }
    for (const auto& key : {std::pair{238, 292}, std::pair{293, 346}, std::pair{631, 685}, std::pair{688, 737}}) {
        m.rounded(key.first + 2, 800, key.second - 2, 818, 4, kKey);
    }
    // The front handle keys' marks, as the service's key test names them: I and II on the
    // left block (keys 2 and 3), II and I on the right one (keys 1 and 4).
    const auto numeral = [&m](int cx, int strokes) {
        for (int i = 0; i < strokes; ++i) {
            const int x = cx + (2 * i - (strokes - 1)) * 4;
            m.line(x, 803, x, 815, 2, kHandle);
            m.line(x - 3, 803, x + 4, 803, 1, kHandle);
            m.line(x - 3, 815, x + 4, 815, 1, kHandle);
        }
    };
    numeral(265, 1);
    numeral(319, 2);
    numeral(658, 2);
    numeral(712, 1);
    // The plate under the sensor menu: the dark grey on which its labels (white through which
    // 153 of 255 of the plate shows) stand out most, at a contrast of 3.8.
    m.rounded(787, 12, 935, 153, 8, Rgba{24, 26, 32, 255});
    // Brand strip on the arm.
    m.rect(200, 452, 410, 456, kAccent);
    return m;
}

Image presserFoot()
{
    Image p(46, 114, kClear);
    p.rect(18, 0, 27, 84, Rgba{150, 154, 160, 255});
    p.rect(17, 0, 17, 84, Rgba{100, 104, 110, 255});
    p.rect(12, 84, 33, 94, Rgba{120, 124, 130, 255});
    p.rounded(2, 94, 44, 113, 4, Rgba{90, 94, 100, 255});
    p.rect(20, 98, 25, 113, Rgba{30, 30, 34, 255});
    return p;
}

Image needleBar()
{
    Image n(33, 108, kClear);
    n.rect(11, 0, 21, 70, Rgba{160, 164, 170, 255});
    n.rect(11, 0, 12, 70, Rgba{110, 114, 120, 255});
    n.rounded(5, 68, 27, 82, 3, Rgba{90, 94, 100, 255});
    n.rect(15, 82, 17, 104, Rgba{196, 198, 204, 255});
    n.rect(16, 104, 16, 107, Rgba{140, 142, 148, 255});
    n.rect(16, 96, 16, 99, Rgba{30, 30, 30, 255});
    return n;
}

// 0 released, 1 with its front edge lit, 2 with its pedal lit.
Image footControl(int state)
{
    Image f(207, 110, kClear);
    const Rgba shell{60, 62, 70, 255};
    const Rgba pedal = state == 2 ? Rgba{90, 200, 110, 255} : Rgba{100, 104, 114, 255};
    const Rgba front = state == 1 ? Rgba{90, 200, 110, 255} : Rgba{80, 84, 94, 255};
    f.rounded(2, 4, 204, 106, 18, shell);
    f.rounded(10, 10, 150, 52, 10, pedal);
    for (int x = 20; x < 145; x += 10) f.line(x, 14, x, 48, 1, Rgba{70, 72, 80, 255});
    f.rounded(10, 58, 70, 102, 8, front);
    f.rounded(160, 20, 196, 96, 8, Rgba{80, 84, 94, 255});
    f.line(178, 30, 178, 86, 3, Rgba{40, 42, 48, 255});
    return f;
}

Image closeMark()
{
    Image c(30, 30, kClear);
    c.disc(14.5, 14.5, 14.5, Rgba{210, 30, 36, 255});
    c.line(8, 8, 21, 21, 3, Rgba{255, 255, 255, 255});
    c.line(21, 8, 8, 21, 3, Rgba{255, 255, 255, 255});
    return c;
}

Image redCross()
{
    Image r(18, 18, Rgba{255, 255, 255, 255});
    r.line(2, 2, 15, 15, 1, Rgba{224, 0, 0, 255});
    r.line(15, 2, 2, 15, 1, Rgba{224, 0, 0, 255});
    return r;
}

Image threadSpool()
{
    Image s(20, 19, Rgba{255, 255, 255, 255});
    const Rgba black{0, 0, 0, 255};
    s.frame(3, 1, 14, 2, black);
    s.frame(3, 16, 14, 17, black);
    s.frame(5, 3, 12, 15, black);
    s.line(12, 9, 18, 14, 1, black);
    return s;
}

void writeArray(std::ostream& out, const char* name, const std::vector<std::uint8_t>& bytes)
{
    out << "alignas(4) const std::uint8_t " << name << "[" << bytes.size() << "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out << "\n    ";
        out << unsigned(bytes[i]) << ",";
    }
    out << "\n};\n\n";
}

// 32-bit pixels 0x00RRGGBB, little-endian, rows top-down.
std::vector<std::uint8_t> kitPixels(const Image& image)
{
    std::vector<std::uint8_t> out;
    for (const Rgba& c : image.pixels) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_simulator_pictures <output.cpp>\n");
        return 2;
    }
    std::ostringstream out;
    out << "// Made by tools/MakeSimulatorPictures.cpp at build time.\n"
           "#include \"ui/UICSimZorva/SimulatorPictures.h\"\n\nnamespace UICSimZorva {\n\nnamespace {\n\n";
    writeArray(out, "kMachine", encode(machine(), false));
    writeArray(out, "kPresserFoot", encode(presserFoot(), true));
    writeArray(out, "kNeedleBar", encode(needleBar(), true));
    writeArray(out, "kFootReleased", encode(footControl(0), true));
    writeArray(out, "kFootHalf", encode(footControl(1), true));
    writeArray(out, "kFootFull", encode(footControl(2), true));
    writeArray(out, "kCloseMark", encode(closeMark(), true));
    writeArray(out, "kRedCross", kitPixels(redCross()));
    writeArray(out, "kThreadSpool", kitPixels(threadSpool()));
    out << "}  // namespace\n\n"
           "CPictureRecord pictureRecord(EPicture picture)\n{\n    switch (picture) {\n"
           "    case EPicture::Machine: return {kMachine, sizeof kMachine};\n"
           "    case EPicture::PresserFoot: return {kPresserFoot, sizeof kPresserFoot};\n"
           "    case EPicture::NeedleBar: return {kNeedleBar, sizeof kNeedleBar};\n"
           "    case EPicture::FootReleased: return {kFootReleased, sizeof kFootReleased};\n"
           "    case EPicture::FootHalfPressed: return {kFootHalf, sizeof kFootHalf};\n"
           "    case EPicture::FootFullyPressed: return {kFootFull, sizeof kFootFull};\n"
           "    case EPicture::CloseMark: return {kCloseMark, sizeof kCloseMark};\n"
           "    }\n    return {nullptr, 0};\n}\n\n"
           "CKitPicture kitPicture(EKitPicture picture)\n{\n"
           "    if (picture == EKitPicture::RedCross) return {kRedCross, 18, 18};\n"
           "    return {kThreadSpool, 20, 19};\n}\n\n}  // namespace UICSimZorva\n";
    const std::string text = out.str();
    {
        std::ifstream old(argv[1], std::ios::binary);
        std::stringstream current;
        current << old.rdbuf();
        if (old && current.str() == text) return 0;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << text;
    return file ? 0 : 1;
}

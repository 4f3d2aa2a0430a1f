// Image streams made in tests: PNG (RGBA), GIF (frames with offsets, delays, transparency and
// local colour tables, GIF89a or 87a) and BMP (a 40-byte header with the palette and rows as
// given), with the little-endian helpers they use.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace image_streams {

using Bytes = std::vector<std::uint8_t>;

inline Bytes pngRGBA(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep d, png_size_t n) { static_cast<Bytes*>(png_get_io_ptr(p))->insert(static_cast<Bytes*>(png_get_io_ptr(p))->end(), d, d + n); },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgba.data() + std::size_t(y) * width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Frame {
    int left, top, width, height;
    int delay;
    int transparent;  // -1: none
    std::vector<GifColorType> localPalette;
    std::vector<std::uint8_t> pixels;
};

inline Bytes gif(int width, int height, const std::vector<GifColorType>& globalPalette, const std::vector<Frame>& frames, bool version89 = true)
{
    Bytes out;
    int error = 0;
    GifFileType* g = EGifOpen(&out, [](GifFileType* f, const GifByteType* d, int n) {
        auto* o = static_cast<Bytes*>(f->UserData);
        o->insert(o->end(), d, d + n);
        return n;
    }, &error);
    EGifSetGifVersion(g, version89);
    ColorMapObject* global = globalPalette.empty() ? nullptr : GifMakeMapObject(int(globalPalette.size()), globalPalette.data());
    EGifPutScreenDesc(g, width, height, 8, 0, global);
    for (const Frame& f : frames) {
        if (version89) {
            GraphicsControlBlock control{};
            control.DelayTime = f.delay;
            control.TransparentColor = f.transparent;
            GifByteType block[4];
            EGifGCBToExtension(&control, block);
            EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        ColorMapObject* local = f.localPalette.empty() ? nullptr : GifMakeMapObject(int(f.localPalette.size()), f.localPalette.data());
        EGifPutImageDesc(g, f.left, f.top, f.width, f.height, false, local);
        for (int y = 0; y < f.height; ++y) EGifPutLine(g, const_cast<GifPixelType*>(f.pixels.data() + y * f.width), f.width);
        if (local) GifFreeMapObject(local);
        // The encoder keeps its copy of a local table past the image (and loses it at the next).
        if (g->Image.ColorMap) {
            GifFreeMapObject(g->Image.ColorMap);
            g->Image.ColorMap = nullptr;
        }
    }
    if (global) GifFreeMapObject(global);
    EGifCloseFile(g, &error);
    return out;
}

inline void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte header: the palette (BGR0 entries) and the rows as given.
inline Bytes bmp(int width, int height, int bits, std::uint32_t compression, const Bytes& extra, const Bytes& pixels)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, std::uint32_t(54 + extra.size()));
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(width));
    put32(b, 22, std::uint32_t(height));
    put16(b, 26, 1);
    put16(b, 28, std::uint32_t(bits));
    put32(b, 30, compression);
    if (bits <= 8) put32(b, 46, std::uint32_t(extra.size() / 4));
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    put32(b, 2, std::uint32_t(b.size()));
    return b;
}

}  // namespace image_streams

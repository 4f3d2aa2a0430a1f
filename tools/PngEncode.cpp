/*
 * Encodes a picture row by row into a growing byte vector through libpng: the caller's callback
 * fills one reused row buffer, and libpng hands its finished output to a write callback that
 * appends it to the vector.
 */
#include "PngEncode.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace tools_png {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

}  // namespace

void appendPng(std::vector<std::uint8_t>& out, int width, int height, bool alpha, int level,
               const std::function<void(int y, std::uint8_t* bytes)>& row, const char* tool)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it is set before the write calls
    // below.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "%s: PNG encoding failed\n", tool);
        std::exit(1);
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    // One buffer serves all rows, so the callback must set every byte: one it skips keeps the
    // previous row's value.
    std::vector<std::uint8_t> bytes(std::size_t(width) * (alpha ? 4 : 3));
    for (int y = 0; y < height; ++y) {
        row(y, bytes.data());
        png_write_row(png, bytes.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

}  // namespace tools_png

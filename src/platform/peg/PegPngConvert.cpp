/*
 * Decodes a PNG stream into one 32-bit bitmap blended over white, and encodes 32-bit pixels as an
 * RGB PNG. ReadImage runs Decode, where libpng pulls its bytes through ReadData from the base's
 * ReadBytes, and then reports the outcome. libpng errors leave through onError, which stores the
 * text and jumps to the active setjmp; whatever must be freed after a jump therefore has to exist
 * before it or be a member.
 */
#include "platform/peg/PegPngConvert.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

constexpr std::size_t kChunkLimit = 8 * 1024 * 1024;

// libpng reports errors by jumping back to the setjmp of the call that started it; the text
// is kept in the converter first.
void onError(png_structp png, png_const_charp message)
{
    // The text must be stored before the jump, which does not come back. libpng requires an error
    // handler that never returns.
    if (auto* text = static_cast<std::string*>(png_get_error_ptr(png))) *text = message ? message : "libpng error";
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing its warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

}  // namespace

void PegPngConvert::ReadData(void* raw, std::uint8_t* data, std::size_t length)
{
    auto* png = static_cast<png_structp>(raw);
    auto* self = static_cast<PegPngConvert*>(png_get_io_ptr(png));
    // A short read has to become an error here, because libpng takes a normal return to mean that
    // the whole length was filled.
    if (self->ReadBytes(data, length) != length) png_error(png, "the stream ends inside the picture");
}

// No C++ object is made or changed between setjmp and a jump back, except through this.
bool PegPngConvert::Decode()
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &mLibError, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Volatile because it is assigned after setjmp and read after a jump back; an ordinary local
    // could have an indeterminate value there.
    PegBitmap* volatile bitmap = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        PegBitmapPool::DestroyBitmap(bitmap);
        return false;
    }
    png_set_read_fn(png, this, [](png_structp p, png_bytep d, png_size_t n) { ReadData(p, d, n); });
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, kChunkLimit);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The user limits bound each side alone and would let 4096 x 4096 through, four times
    // kMaxPixels. This check comes before the row buffer and the bitmap are allocated; 4096 x 1024
    // is exactly kMaxPixels.
    if (!SizeAllowed(width, height)) png_error(png, "the picture is too large");
    const int colorType = png_get_color_type(png, info);
    // Read before the transformations below, since afterwards rows without transparency have an
    // alpha byte too.
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    // Together these bring each colour type to four bytes per pixel, R, G, B, A: palettes and
    // low-depth greys are expanded, 16-bit samples cut to 8, grey tripled, and 0xFF added where
    // there is no alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer below is sized for four bytes per pixel, so another row size would make libpng
    // write outside the rows.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unexpected row format");
    // Members rather than locals, as a jump out of png_read_image would skip the destructors of
    // local vectors.
    mRows.assign(std::size_t(width) * height * 4, 0);
    mRowPointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) mRowPointers[y] = mRows.data() + std::size_t(y) * width * 4;
    bitmap = PegBitmapPool::CreateBitmap(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 32);
    png_read_image(png, mRowPointers.data());
    png_destroy_read_struct(&png, &info, nullptr);

    COLORVAL* out = bitmap->Pixels32();
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        const std::uint8_t* p = mRows.data() + i * 4;
        // Adding 127 rounds to nearest. For c = 100 and a = 128 the sum is 12800 + 32385 + 127 =
        // 45312, giving 177; a = 0 gives 255 and a = 255 gives c unchanged.
        const unsigned a = p[3];
        // Over white: (c * a + 255 * (255 - a)) / 255.
        const auto blend = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        out[i] = PegRGB(blend(p[0]), blend(p[1]), blend(p[2]));
    }
    if (alpha) {
        bitmap->uFlags = BMF_HAS_TRANS;
        bitmap->dTransColor = WHITE;
    }
    mRows.clear();
    mRowPointers.clear();
    Image image;
    image.bitmap = bitmap;
    AddImage(std::move(image));
    return true;
}

std::int32_t PegPngConvert::ReadImage(std::int32_t)
{
    // A stream yields one picture, so a further call answers 0 without reporting an error.
    if (ImageCount() > 0) return 0;
    if (!Decode()) return Fail("PNG: " + (mLibError.empty() ? std::string("cannot be read") : mLibError));
    Notify(PIC_IMAGE_DONE);
    Notify(PIC_DONE);
    return 1;
}

namespace {

struct PngOutput {
    std::vector<std::uint8_t>* out;
};

}  // namespace

bool PegEncodePng(const COLORVAL* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                  std::vector<std::uint8_t>& out)
{
    // The pitch counts pixels, not bytes, and may exceed the width when the block is part of a
    // wider picture.
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Made before setjmp so that a jump back passes over no constructor and both vectors are still
    // destroyed normally.
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    PngOutput output{&out};
    out.clear();
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        // After a failure out can hold the bytes written so far; its content counts only when the
        // answer is true.
        return false;
    }
    png_set_write_fn(
        png, &output,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* o = static_cast<PngOutput*>(png_get_io_ptr(p));
            o->out->insert(o->out->end(), data, data + length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < height; ++y) {
        const COLORVAL* source = pixels + std::size_t(y) * pitch;
        for (std::int32_t x = 0; x < width; ++x) {
            row[std::size_t(x) * 3] = static_cast<std::uint8_t>(PegRed(source[x]));
            row[std::size_t(x) * 3 + 1] = static_cast<std::uint8_t>(PegGreen(source[x]));
            row[std::size_t(x) * 3 + 2] = static_cast<std::uint8_t>(PegBlue(source[x]));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// What the three image-converter fuzz targets share: the bytes fed to a converter through its
// data callback in blocks whose size the first byte chooses, every image it decodes read,
// converted and drawn into a small bitmap (through the kit's screen when one exists).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/peg/PegImageConvert.h"

namespace fuzzing {

struct Source {
    static inline const std::uint8_t* data = nullptr;
    static inline std::size_t size = 0;
    static inline std::size_t position = 0;
    static inline std::size_t block = 1;

    static std::int32_t callback(PegImageConvert* converter, std::uint32_t notification)
    {
        if (!(notification & PIC_NEED_DATA)) return notification & (PIC_ERROR | PIC_DONE) ? 0 : 1;
        if (position >= size) return 0;
        const std::size_t n = block < size - position ? block : size - position;
        position += static_cast<std::size_t>(converter->SendData(data + position, static_cast<std::int32_t>(n)));
        return 1;
    }
};

// Decodes up to every image of the stream; answers how many pixels came out.
inline std::size_t decodeAll(PegImageConvert& converter, const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    Source::block = 1 + std::size_t(data[0]) * 131;
    Source::data = data + 1;
    Source::size = size - 1;
    Source::position = 0;
    converter.SetDataCallback(Source::callback);
    for (int request = 0; request < 64 && converter.ReadImage(1) == 1; ++request) {
    }
    converter.ConvertImages();
    std::size_t pixels = 0;
    for (std::int32_t i = 0; i < converter.ImageCount(); ++i) {
        const PegBitmap* bitmap = converter.GetBitmapPointer(i);
        if (!bitmap) continue;
        // Every pixel is read: a short pixel block shows up under the sanitizer.
        const COLORVAL* p = bitmap->Pixels32();
        COLORVAL sum = 0;
        for (std::size_t k = 0; k < std::size_t(bitmap->wWidth) * bitmap->wHeight; ++k) sum += p[k];
        pixels += std::size_t(bitmap->wWidth) * bitmap->wHeight + (sum & 1);
    }
    return pixels;
}

}  // namespace fuzzing

// A picture of the display as the build drew it by its rule of the picture table (the folder
// form before packing), decoded by the display kit: what a screen shows where it lays it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/BuildPaths.h"
#include "support/GoldenImage.h"

namespace testing_support {

struct DrawnPicture {
    int width = 0, height = 0;
    std::vector<COLORVAL> pixels;
    COLORVAL at(int x, int y) const { return pixels[std::size_t(y) * width + x] & PegRGBMask; }
};

// The drawn picture NAME of the archive (empty when the build made none).
inline DrawnPicture drawnPicture(const std::string& archive, const std::string& name)
{
    DrawnPicture picture;
    const std::filesystem::path file =
        std::filesystem::path(QEL_SHIPPED_DATA_DIR).parent_path() / "generated/pictures" / archive / (name + ".png");
    PegPngConvert converter;
    if (PegBitmap* bitmap = decodeWith(readBytes(file), converter)) {
        picture.width = bitmap->wWidth;
        picture.height = bitmap->wHeight;
        picture.pixels.assign(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(picture.width) * picture.height);
    }
    return picture;
}

}  // namespace testing_support

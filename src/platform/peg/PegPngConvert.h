// The kit's PNG converter (over libpng): one 32-bit image per stream. PegEncodePng writes
// 32-bit pixels as a PNG file image.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/peg/PegImageConvert.h"

class PegPngConvert : public PegImageConvert {
public:
    explicit PegPngConvert(std::uint16_t id = 0) : PegImageConvert(id) {}
    std::int32_t ReadImage(std::int32_t count = 1) override;

private:
    static void ReadData(void* png, std::uint8_t* data, std::size_t length);
    bool Decode();

    std::vector<std::uint8_t> mRows;
    std::vector<std::uint8_t*> mRowPointers;
    std::string mLibError;
};

// PNG (8-bit RGB) of a width x height block of pixels with pitch pixels per row; false when
// libpng fails.
bool PegEncodePng(const COLORVAL* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                  std::vector<std::uint8_t>& out);

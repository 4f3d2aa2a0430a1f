// The kit's BMP converter: one 32-bit image per stream, from Windows bitmaps of 1, 4, 8, 16, 24
// or 32 bits per pixel, uncompressed or with bit-field masks (rows bottom-up, or top-down for a
// negative height). Run-length compressed bitmaps are refused.
#pragma once

#include "platform/peg/PegImageConvert.h"

class PegBmpConvert : public PegImageConvert {
public:
    explicit PegBmpConvert(std::uint16_t id = 0) : PegImageConvert(id) {}
    std::int32_t ReadImage(std::int32_t count = 1) override;
};

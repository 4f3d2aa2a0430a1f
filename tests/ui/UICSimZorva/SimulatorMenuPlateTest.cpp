// The plate of the simulator window's sensor menu in the machine picture: under the closed
// menu's label (white through which 153 of 255 of the plate shows) and the sensor rows' labels
// (the same), it is the dark grey on which such a text stands out most, 3.8 against it; on no
// ground can that white reach 4.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/Contrast.h"
#include "support/GoldenImage.h"
#include "ui/UICSimZorva/SimulatorPictures.h"

namespace {

using testing_support::contrast;
using testing_support::luminance;

// White with 153 of 255 of the ground showing through.
COLORVAL label(COLORVAL ground)
{
    const auto channel = [&](int shift) { return unsigned((int((ground >> shift) & 255) * 153 + 255 * 102) / 255); };
    return PegRGB(channel(16), channel(8), channel(0));
}

}  // namespace

TEST(SimulatorMenuPlate, TheMenuLabelsStandOutAsMuchAsTheirColourAllows)
{
    const UICSimZorva::CPictureRecord record = UICSimZorva::pictureRecord(UICSimZorva::EPicture::Machine);
    ASSERT_GT(record.length, 3);
    const std::vector<std::uint8_t> png(record.data + 3, record.data + record.length);
    PegPngConvert converter;
    PegBitmap* machine = testing_support::decodeWith(png, converter);
    ASSERT_NE(machine, nullptr);
    // The menu's button and its four sensor rows (791, 16, 145 wide; 30, then rows of 22 from 48).
    double worst = 21;
    for (int y = 16; y < 48 + 4 * 22; ++y) {
        for (int x = 795; x < 930; ++x) {
            const COLORVAL ground = machine->Pixels32()[std::size_t(y) * machine->wWidth + x] & PegRGBMask;
            worst = std::min(worst, contrast(label(ground), ground));
        }
    }
    EXPECT_GE(worst, 3.75);
    // Even black, the best ground for it, keeps that white below 4.5.
    EXPECT_LT(contrast(label(PegRGB(0, 0, 0)), PegRGB(0, 0, 0)), 4.5);
}

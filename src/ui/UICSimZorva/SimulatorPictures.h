// The simulator window's built-in pictures (drawn at build time by
// tools/MakeSimulatorPictures.cpp): seven "png" records (the three letters "png" and a PNG
// file; the length includes the three letters) and two small kit pictures in 32-bit pixels.
// White is transparent wherever they are shown.
#pragma once

#include <cstdint>

namespace UIF {
class IUIFBitmapProvider;
}

namespace UICSimZorva {

enum class EPicture { Machine, PresserFoot, NeedleBar, FootReleased, FootHalfPressed, FootFullyPressed, CloseMark };
enum class EKitPicture { RedCross, ThreadSpool };

struct CPictureRecord {
    const std::uint8_t* data;
    std::int32_t length;
};

struct CKitPicture {
    const std::uint8_t* pixels;
    std::uint16_t width;
    std::uint16_t height;
};

CPictureRecord pictureRecord(EPicture picture);
CKitPicture kitPicture(EKitPicture picture);

// A new provider of the picture with white transparent; no reference taken.
UIF::IUIFBitmapProvider* newPictureProvider(EPicture picture);
UIF::IUIFBitmapProvider* newKitPictureProvider(EKitPicture picture);

}  // namespace UICSimZorva

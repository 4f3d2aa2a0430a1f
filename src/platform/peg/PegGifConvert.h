// The kit's GIF converter (over giflib): each ReadImage call decodes the stream's next images,
// as 8-bit pictures with their own palette (the image's local colour table, else the global
// one), and records per image its offset in the animation, its delay in hundredths of a second
// and its transparent index. The end of the stream is reported once (PIC_DONE).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/peg/PegImageConvert.h"

struct GifFileType;

struct PegGifInfo {
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::uint16_t delay = 0;  // 1/100 s
    bool hasTransparency = false;
    std::uint8_t transparentIndex = 0;
    bool hasLocalPalette = false;
};

class PegGifConvert : public PegImageConvert {
public:
    explicit PegGifConvert(std::uint16_t id = 0);
    ~PegGifConvert() override;

    std::int32_t ReadImage(std::int32_t count = 1) override;
    const PegGifInfo* GetGifInfo(std::int32_t index) const;
    // Version 89a, or a graphic control block seen.
    bool Gif89Features() const { return mGif89; }
    bool HasGlobalPalette() const { return mHasGlobalPalette; }
    // 256 RGB triples (black past the table's colours).
    const std::uint8_t* GlobalPalette() const { return mGlobalPalette; }
    std::uint16_t ScreenWidth() const { return mScreenWidth; }
    std::uint16_t ScreenHeight() const { return mScreenHeight; }
    bool Ended() const { return mEnded; }

private:
    static int Input(GifFileType* gif, std::uint8_t* data, int length);
    bool Open();
    std::int32_t DecodeImage();
    void ReadExtension(int code, std::uint8_t* block);

    GifFileType* mGif = nullptr;
    bool mOpened = false;
    bool mEnded = false;
    bool mFailed = false;
    bool mGif89 = false;
    bool mHasGlobalPalette = false;
    std::uint8_t mGlobalPalette[768] = {};
    std::uint16_t mScreenWidth = 0;
    std::uint16_t mScreenHeight = 0;
    std::uint8_t mVersion[6] = {};
    std::size_t mVersionBytes = 0;
    PegGifInfo mPending;
    std::vector<PegGifInfo> mInfo;
};

// The kit's 8-bit screen: one byte a pixel, an index into the screen's palette of 256 colours
// (the kit's default palette until one is set). A drawn colour becomes the palette entry
// nearest to it (equal parts counted alike; the lowest index of equals). Its captures carry
// the palette without the palette flag.
#pragma once

#include <array>
#include <unordered_map>

#include "platform/peg/LPackedScreen.h"

class L8Screen : public LPackedScreen {
public:
    explicit L8Screen(const PegRect& rect);

    void setPalette(int first, int count, const std::uint8_t* rgb) override;
    std::uint32_t Pack(COLORVAL color) const override;
    COLORVAL Unpack(std::uint32_t value) const override { return mPalette[value & 0xFF]; }
    // How many entries are in use: count when set from entry 0, grown by later settings.
    int PaletteEntriesInUse() const { return mEntriesInUse; }

protected:
    std::uint8_t CaptureFlags() const override { return 0; }
    const COLORVAL* CapturePalette() const override { return mPalette; }

private:
    static constexpr std::size_t kFoundLimit = 65536;
    std::uint8_t Nearest(COLORVAL color) const;

    int mEntriesInUse = 0;
    // Colours already looked up, and their entries.
    mutable std::unordered_map<COLORVAL, std::uint8_t> mFound;
};

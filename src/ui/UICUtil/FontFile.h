// Font files of the data root ("ui_font_default.bin", ...): the magic bytes 0x34 0x12, a
// 144-byte header that is not read, then pages up to the end of the file or a page whose data
// length is 0. A page is a 26-byte part (type, ascent, descent, height, then 16-bit bytes per
// line, first and last character, 14 bytes not read, 16-bit entry count N), N 16-bit bit
// offsets, the 32-bit data length D and D bytes of glyph strike; numbers are little-endian.
// The glyph encoding is the kit's (platform/peg/PegFont.h): uType's low four bits are the bits
// per pixel, glyph c covers bits offset[c - first] to offset[c - first + 1] of each line, so a
// page of n characters has n + 1 entries.
//
// A file is outside input: a page holds no more data than the file has left, and each page
// records its entry count and data length, so that drawing never reads beyond what was loaded.
#pragma once

#include <string>

struct PegFont;

namespace UICUtil {

// The pages of the file as a chain in file order, or null (with an Error trace) when no page
// could be loaded. The caller keeps the chain (freeFontFile lets it go).
PegFont* loadFontFile(const std::string& path);
void freeFontFile(PegFont* chain);

}  // namespace UICUtil

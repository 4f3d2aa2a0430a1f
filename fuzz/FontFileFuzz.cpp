// libFuzzer target of the font-file reader: any file gives a chain (or none) whose every glyph
// can be looked up and drawn pixel by pixel without reading outside what was loaded.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OSSWin32/COSServiceMGR.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "platform/peg/PegFont.h"
#include "ui/UICUtil/FontFile.h"

// On the first call a temporary folder becomes the root of file access; each input then replaces
// one file there, which is loaded by relative name, walked glyph by glyph and freed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path root = [] {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        char pattern[] = "/tmp/qel-fontfuzz-XXXXXX";
        const std::filesystem::path folder = ::mkdtemp(pattern);
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder));
        return folder;
    }();
    {
        // The enclosing block closes the stream, so all bytes are flushed before the loader opens
        // the file.
        std::ofstream out(root / "font.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PegFont* font = UICUtil::loadFontFile("font.bin");
    unsigned sum = 0;
    int pages = 0;
    for (const PegFont* page = font; page && pages < 64; page = page->pNext, ++pages) {
        // The 32-bit counter can pass a last code of 0xFFFF and end the loop, where a 16-bit one
        // would wrap to 0.
        for (std::uint32_t code = page->wFirstChar; code <= page->wLastChar && code - page->wFirstChar < 512; ++code) {
            // The search starts at the chain's head, so the height comes from glyph.page, not from
            // the page being walked.
            const PegGlyph glyph = PegFindGlyph(font, static_cast<std::uint16_t>(code));
            for (int y = 0; glyph.page && y < glyph.page->uHeight; ++y) {
                for (int x = 0; x < glyph.width && x < 256; ++x) sum += PegGlyphCoverage(glyph, x, y);
            }
        }
    }
    UICUtil::freeFontFile(font);
    return static_cast<int>(sum & 0);
}

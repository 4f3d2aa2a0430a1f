// Pixel dumps compared with golden PNG files kept beside the tests (in a folder "golden" of the
// test's folder). With QEL_UPDATE_GOLDEN=1 in the environment a dump that differs (or has no
// golden file yet) is written as the golden file instead, and the check fails so that the new
// file is looked at before it is committed.
#pragma once

#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/peg/PegPngConvert.h"

namespace testing_support {

// A picture decoded from bytes with the kit's converter of that kind (null when it fails).
template <class Converter>
PegBitmap* decodeWith(const std::vector<std::uint8_t>& bytes, Converter& converter)
{
    static thread_local const std::vector<std::uint8_t>* source = nullptr;
    static thread_local std::size_t position = 0;
    source = &bytes;
    position = 0;
    converter.SetDataCallback([](PegImageConvert* c, std::uint32_t notification) -> std::int32_t {
        if (!(notification & PIC_NEED_DATA)) return notification & PIC_ERROR ? 0 : 1;
        if (position >= source->size()) return 0;
        const std::size_t n = std::min<std::size_t>(source->size() - position, 32000);
        position += static_cast<std::size_t>(c->SendData(source->data() + position, static_cast<std::int32_t>(n)));
        return 1;
    });
    if (converter.ReadImage(100) != 1) return nullptr;
    converter.ConvertImages();
    return converter.GetBitmapPointer(0);
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::filesystem::path goldenFile(const std::string& testFolder, const std::string& name)
{
    return std::filesystem::path(QEL_SOURCE_DIR) / "tests" / testFolder / "golden" / (name + ".png");
}

// Compares width x height pixels (pitch pixels per row, the top byte ignored) with the golden
// file; the message names the first pixel that differs and how many do.
inline ::testing::AssertionResult matchesGolden(const COLORVAL* pixels, int width, int height, int pitch,
                                                const std::filesystem::path& golden)
{
    std::vector<COLORVAL> expected;
    int goldenWidth = 0;
    int goldenHeight = 0;
    if (std::filesystem::exists(golden)) {
        PegPngConvert converter;
        if (PegBitmap* bitmap = decodeWith(readBytes(golden), converter)) {
            goldenWidth = bitmap->wWidth;
            goldenHeight = bitmap->wHeight;
            expected.assign(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(goldenWidth) * goldenHeight);
        }
    }
    std::string problem;
    if (expected.empty()) {
        problem = "no golden file " + golden.string();
    } else if (goldenWidth != width || goldenHeight != height) {
        problem = "the golden file is " + std::to_string(goldenWidth) + " x " + std::to_string(goldenHeight) + ", the dump " +
                  std::to_string(width) + " x " + std::to_string(height);
    } else {
        int differing = 0;
        std::string first;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORVAL got = pixels[std::size_t(y) * pitch + x] & PegRGBMask;
                const COLORVAL want = expected[std::size_t(y) * width + x] & PegRGBMask;
                if (got == want) continue;
                if (differing++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, golden %06X", x, y, unsigned(got), unsigned(want));
                    first = text;
                }
            }
        }
        if (differing == 0) return ::testing::AssertionSuccess();
        problem = std::to_string(differing) + " pixels differ from " + golden.string() + ", the first: " + first;
    }
    const char* update = std::getenv("QEL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::vector<std::uint8_t> png;
        std::filesystem::create_directories(golden.parent_path());
        if (PegEncodePng(pixels, width, height, pitch, png)) {
            std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            problem += " (written as the new golden file: look at it)";
        }
    }
    return ::testing::AssertionFailure() << problem;
}

// A text (a tree dump) against the golden file "name" of the test folder's golden folder; with
// QEL_UPDATE_GOLDEN=1 a differing one is written, and the check fails.
inline ::testing::AssertionResult matchesGoldenText(const std::string& text, const std::string& testFolder,
                                                    const std::string& name)
{
    const std::filesystem::path golden = std::filesystem::path(QEL_SOURCE_DIR) / "tests" / testFolder / "golden" / name;
    std::ifstream in(golden, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && expected == text) return ::testing::AssertionSuccess();
    const char* update = std::getenv("QEL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") std::ofstream(golden, std::ios::binary) << text;
    return ::testing::AssertionFailure() << golden << " differs:\n" << text;
}

}  // namespace testing_support

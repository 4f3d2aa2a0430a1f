// Helpers of the shaper's tests: a generated "eby_shapes.zip" in the data root (shape files in
// the in-memory engine's format, with pictures), an exception manager that reports low memory
// when told, and outlines: a vertical line, a square and a circle.
#pragma once

#include "DrawerTesting.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "interfaces/QuietManager.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/IFileContainer.h"
#include "support/FileAccessTesting.h"
#include "support/ImageStreams.h"
#include "system/EXMI/IException.h"
#include "system/EXMI/IExmMGR.h"
#include "ui/UICEby/CUICEbyControl.h"

namespace shaper_testing {

using Points = std::vector<std::pair<float, float>>;

// Low memory from the given call of isMemoryLow on (never when negative).
class LowMemoryExm : public TQuietMGR<EXMI::IExmMGR> {
public:
    bool isMemoryLow() override { return lowFromCall >= 0 && calls++ >= lowFromCall; }
    bool registerHandler(EXMI::IExceptionHandler*) override { return true; }
    void registerFatalErrorListener(EXMI::IFatalErrorListener*) override {}
    bool unregisterHandler(EXMI::IExceptionHandler*) override { return true; }
    void unregisterFatalErrorListener(EXMI::IFatalErrorListener*) override {}
    void releaseHandler(EXMI::IExceptionHandler*) override {}
    void throwException(EXMI::IException* exception) override { delete exception; }
    int lowFromCall = -1;
    int calls = 0;
};

// A shape file holding one stop layer through the points.
inline std::string shapeFile(const Points& points)
{
    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    SERI::CObj2ByteStream out(&writer);
    testing_support::MemoryDesign::writeShape(out, points);
    writer.flush();
    return bytes;
}

// Upwards from (0, 0), one unit a point: 1160 units high, as the fit to 80 % of the test hoop
// (2550 x 1450) takes it unscaled.
inline Points verticalLine()
{
    Points points;
    for (int y = 0; y < 1160; ++y) points.emplace_back(0.0F, static_cast<float>(y));
    return points;
}

// Round the square from (0, 0) to (1159, 1159), one unit a point, ending one unit short.
inline Points square()
{
    Points points;
    for (int x = 0; x < 1159; ++x) points.emplace_back(static_cast<float>(x), 0.0F);
    for (int y = 0; y < 1159; ++y) points.emplace_back(1159.0F, static_cast<float>(y));
    for (int x = 1159; x > 0; --x) points.emplace_back(static_cast<float>(x), 1159.0F);
    for (int y = 1159; y > 0; --y) points.emplace_back(0.0F, static_cast<float>(y));
    return points;
}

inline Points circle(int count = 360, float radius = 500)
{
    Points points;
    for (int i = 0; i <= count; ++i) {
        const double a = 2 * 3.14159265358979 * i / count;
        points.emplace_back(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)));
    }
    return points;
}

class ShapesArchiveTest : public drawer_testing::DrawerTest {
protected:
    void SetUp() override
    {
        DrawerTest::SetUp();
        FSAWin32::CZipFileContainer::registerContainerType();
    }
    void TearDown() override
    {
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        DrawerTest::TearDown();
    }
    // The archive in the data root with these members, made anew with the zip tool.
    void zip(const std::map<std::string, std::string>& members, const std::string& archive = "eby_shapes.zip")
    {
        const std::filesystem::path stage = base / ("stage-" + archive);
        std::filesystem::remove_all(stage);
        std::filesystem::create_directories(stage);
        std::string names;
        for (const auto& [name, bytes] : members) {
            testing_support::writeFile(stage / name, bytes);
            names += " '" + name + "'";
        }
        std::filesystem::remove(root / archive);
        ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + (root / archive).string() + "'" + names));
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
    }
    static std::string png()
    {
        const auto bytes = image_streams::pngRGBA(2, 2, std::vector<std::uint8_t>(16, 90));
        return std::string(bytes.begin(), bytes.end());
    }
};

}  // namespace shaper_testing

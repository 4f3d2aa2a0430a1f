// The running program on a data copy whose language parameter (138) reads "Undefined": the
// initial user setup shows the language page, whose top equals the unit test's golden picture,
// and a touch on the shipped language ends it.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "platform/peg/PegPngConvert.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void withUndefinedLanguage(const fs::path& data)
{
    const fs::path file = data / "UICZorva1.xml";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string xml = text.str();
    const std::string element = "<ID>138 </ID>\n<Def>English</Def>";
    const std::size_t at = xml.find(element);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, element.size(), "<ID>138 </ID>\n<Def>Undefined</Def>");
    std::ofstream(file, std::ios::binary) << xml;
}

class QelMsgBoxLanguageTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether the top band of a snapshot (crumbs and close button) equals the golden's.
    bool topShown(const std::string& pixels)
    {
        if (golden.empty()) {
            PegPngConvert converter;
            PegBitmap* bitmap = testing_support::decodeWith(
                testing_support::readBytes(testing_support::goldenFile("ui/UICZorva", "msgbox-language")), converter);
            if (bitmap == nullptr || bitmap->wWidth != 480) return false;
            golden.assign(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(bitmap->wWidth) * bitmap->wHeight);
        }
        for (int y = 0; y < 45; ++y) {
            for (int x = 0; x < 480; ++x) {
                if (display_snapshot::pixel(pixels, x, y) != (golden[std::size_t(y) * 480 + x] & PegRGBMask)) return false;
            }
        }
        return true;
    }
    bool pageShown(bool shown, std::chrono::seconds within)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && topShown(*pixels) == shown) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    std::vector<COLORVAL> golden;
};

}  // namespace

TEST_F(QelMsgBoxLanguageTest, AFirstStartWithoutALanguageAsksForItAndATouchOnTheShippedOneEndsTheBox)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({}, &withUndefinedLanguage));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(pageShown(true, 90s)) << program.output();
    // The first entry of the list: the shipped English.
    ASSERT_TRUE(display_snapshot::touch(client, 12 - 4 + 62, 48 + 28));
    EXPECT_TRUE(pageShown(false, 20s)) << program.output();
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}

TEST_F(QelMsgBoxLanguageTest, WithTheShippedLanguageNoBoxAsks)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start());
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    EXPECT_FALSE(pageShown(true, 5s)) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

// The running program on a data copy whose language parameter (138) reads "Undefined": the
// initial user setup shows the language page, whose top equals the unit test's golden picture,
// a touch on the shipped language ends it and sets 138 (as a PC tool listening to it over the
// parameter controller hears it), and the next start on the same data asks no more.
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
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "platform/peg/PegPngConvert.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The main application's trace line when it opens the initial user setup.
constexpr const char* kAsked = "No language chosen: Initial User Setup";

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
    // Asks the parameter controller for every value of 138 from now on.
    bool listenToLanguage()
    {
        const std::int32_t listen[3] = {1, 138, 0};
        return client.sendMessage(1, std::string(reinterpret_cast<const char*>(listen), sizeof listen));
    }
    // The next value of 138 the parameter controller answers.
    std::optional<std::string> nextLanguage()
    {
        for (int i = 0; i < 50; ++i) {
            const std::optional<std::string> answer = client.readMessageOf(1, 20s);
            if (!answer) return std::nullopt;
            if (answer->size() > 2 && answer->substr(2).rfind("4 138 ", 0) == 0) return answer->substr(2 + 6);
        }
        return std::nullopt;
    }
    void restart() { ShippedQel::restart({"--trace", "UICW6=4"}); }
    void stop() { qel_display::endWithSigterm(*qel); }
    std::vector<COLORVAL> golden;
};

}  // namespace

TEST_F(QelMsgBoxLanguageTest, AFirstStartWithoutALanguageAsksForItAndTheShippedOneTouchedIsKeptForTheNextStart)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4"}, &withUndefinedLanguage));
    {
        testing_support::QelProcess& program = *qel;
        ASSERT_TRUE(pageShown(true, 90s)) << program.output();
        EXPECT_NE(program.output().find(kAsked), std::string::npos) << program.output();
        ASSERT_TRUE(listenToLanguage());
        EXPECT_EQ(nextLanguage(), std::optional<std::string>("Undefined")) << program.output();
        // The first entry of the list: the shipped English.
        ASSERT_TRUE(display_snapshot::touch(client, 12 - 4 + 62, 48 + 28));
        EXPECT_EQ(nextLanguage(), std::optional<std::string>("English")) << program.output();
        EXPECT_TRUE(pageShown(false, 20s)) << program.output();
        EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
        stop();
    }
    // The same data again: the language is there and no box asks for it.
    ASSERT_NO_FATAL_FAILURE(restart());
    testing_support::QelProcess& again = *qel;
    ASSERT_TRUE(again.waitForOutput("qel is up", 60s)) << again.output();
    ASSERT_TRUE(listenToLanguage());
    EXPECT_EQ(nextLanguage(), std::optional<std::string>("English")) << again.output();
    EXPECT_FALSE(pageShown(true, 5s)) << again.output();
    EXPECT_EQ(again.output().find(kAsked), std::string::npos) << again.output();
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(again.output()), "");
    stop();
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

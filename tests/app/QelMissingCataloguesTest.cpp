// qel --headless started on the shipped data with catalogues lost: a stitch device's index
// missing or emptied, a persistence device's catalogue gone while its files stay, the graphics
// archive unreadable. Each is named once at start, and qel comes up.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "messaging/ShippedQel.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(QelMissingCataloguesTest, EachLostCatalogueIsNamedOnceAtStartAndQelComesUp)
{
    spd_testing::ShippedQel shipped;
    ASSERT_NO_FATAL_FAILURE(shipped.start({}, [](const fs::path& data) {
        fs::remove(data / "SEW" / "Quilt" / "catalog.txt");
        testing_support::writeFile(data / "SEW" / "Utility" / "catalog.txt", "");
        fs::create_directories(data / "PLA" / "Personal");
        testing_support::writeFile(data / "PLA" / "Personal" / "7.dat", "a program whose catalogue is gone");
        testing_support::writeFile(data / "ui_graphics.zip", "no archive");
    }));
    testing_support::QelProcess& qel = *shipped.qel;
    ASSERT_TRUE(qel.waitForOutput("MAIN/Info/Default> mode ", 60s)) << qel.output();
    const std::string out = qel.output();
    const struct {
        const char* line;
        std::size_t times;
    } kSaid[] = {
        {"Quilt: SEW/Quilt/catalog.txt is missing: the device holds no pattern", 1},
        {"Utility: SEW/Utility/catalog.txt is empty: the device holds no pattern", 1},
        {"Personal: the catalogue PLA/Personal/catalog.oba is missing: the device starts empty", 1},
        // The shipped devices without patterns say nothing.
        {"Buttonhole: SEW/Buttonhole/catalog.txt", 0},
        // An unreadable graphics archive: its own line, and no line for each missing picture.
        {"/Warning/Default> CUIBitmapStreamFactory bitmap not found", 0},
    };
    for (const auto& said : kSaid) {
        EXPECT_EQ(testing_support::occurrences(out, said.line), said.times) << said.line << "\n" << out;
    }
    EXPECT_NE(out.find("ui_graphics.zip"), std::string::npos) << out;
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(20s), 0) << qel.errors();
}

}  // namespace

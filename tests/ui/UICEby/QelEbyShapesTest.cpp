// The running program with a hostile shape archive in its data: nothing in the program reads
// "eby_shapes.zip", so it starts into stitch-regulated sewing (6, 6) as ever and ends cleanly.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "messaging/ShippedQel.h"
#include "support/FileAccessTesting.h"
#include "support/SensorFootTesting.h"

namespace {

using namespace std::chrono_literals;

class QelEbyShapesTest : public testing::Test, protected spd_testing::ShippedQel {};

// Members that would trouble a reader: a name that splits the archive path, a truncated shape,
// counts far beyond the bytes, and garbage with pictures that are no pictures.
void writeHostileArchive(const std::filesystem::path& data)
{
    const std::filesystem::path stage = data.parent_path() / "stage-shapes";
    std::filesystem::create_directories(stage);
    const std::string huge("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8);
    testing_support::writeFile(stage / "a|b.exp", huge);
    testing_support::writeFile(stage / "cut.exp", std::string("\x00\x00\x00\x01\x00\x00", 6));
    testing_support::writeFile(stage / "huge.exp", huge + huge + huge);
    testing_support::writeFile(stage / "hugenormal.png", "not a picture");
    testing_support::writeFile(stage / "noise", std::string(4096, '\xA5'));
    ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + (data / "eby_shapes.zip").string() + "' 'a|b.exp' cut.exp huge.exp hugenormal.png noise"));
}

}  // namespace

TEST_F(QelEbyShapesTest, AHostileShapeArchiveChangesNothingAtStartOrEnd)
{
    ASSERT_NO_FATAL_FAILURE(start({}, [](const std::filesystem::path& data) { writeHostileArchive(data); }));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({2}, false, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("mode StitchRegulator::StitchRegulatorKMTSewing", 60s)) << program.output();
    EXPECT_EQ(program.output().find("eby_shapes"), std::string::npos);
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

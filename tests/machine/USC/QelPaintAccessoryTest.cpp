// The paint-accessory run control in the running program: qel --headless made to create it at
// start-up (the embroidery-module conditions of its sets reduced to the drive's), the pedal moves
// the needle down and letting go moves it up again.
#include <gtest/gtest.h>

#include <csignal>

#include "SewingRoad.h"

namespace {

using namespace sewing_road;

// The start-up script asks for control type 3; the module conditions the emulated machine never
// fulfils become MainDriveUnblocked, once per set.
void makePaintAccessoryControl(const fs::path& root)
{
    const fs::path members = root / "members";
    fs::create_directories(members);
    testing_support::writeFile(members / "usc_sewingcontrol.xml",
                               "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element "
                               "TYPE=\"CCmdUSCGetControl\"><ControlType>3</ControlType></Element></Commands>"
                               "</CCmdComposite></OBJECT>");
    ASSERT_TRUE(testing_support::runIn(members, "zip -q ../startupscripts.zip usc_sewingcontrol.xml"));
    std::string sets = testing_support::readFile(root / "CCV_ConditionSets1.xml");
    for (const char* item : {"AttachEmbroideryModule", "ModuleConnectionOk", "EmbroideryModuleReady", "EmbroideryModuleCalibrated"}) {
        const std::string line = std::string("<e>") + item + "</e>";
        const std::size_t at = sets.find(line);
        ASSERT_NE(at, std::string::npos) << item;
        sets.replace(at, line.size(), "<e>MainDriveUnblocked</e>");
    }
    for (const char* twice : {"<e>MainDriveUnblocked</e>\n<e>MainDriveUnblocked</e>",
                              "<e>MainDriveUnblocked</e>\r\n<e>MainDriveUnblocked</e>"}) {
        for (std::size_t at; (at = sets.find(twice)) != std::string::npos;) {
            sets.replace(at, std::string(twice).size(), "<e>MainDriveUnblocked</e>");
        }
    }
    testing_support::writeFile(root / "CCV_ConditionSets1.xml", sets);
}

class QelPaintAccessoryTest : public SewingRoad {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSewing("USC=4", makePaintAccessoryControl, "qel is up")); }
};

}  // namespace

TEST_F(QelPaintAccessoryTest, ThePedalMovesTheNeedleDownAndLettingGoMovesItUp)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::this_thread::sleep_for(1500ms);
        drop();
        ASSERT_TRUE(setItem("FootControlSensor", 140)) << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=1"), "") << qel->output();
        EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName=Pennaro_NeedleDown SoftStop=1 Direction=1 Rotations=0 Speed=100")
            << qel->output();
        // Reaching the needle-down window is the start.
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();

        ASSERT_TRUE(setItem("FootControlSensor", 0));
        EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName=Pennaro_NeedleUp SoftStop=0 Direction=1 Rotations=0 Speed=100")
            << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=0"), "") << qel->output();
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output();
        EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=0 Reason=0"), "") << qel->output();
    }

    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "") << qel->output();
}

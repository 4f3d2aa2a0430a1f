// Sewing in the running program: qel --headless on the shipped data makes the sewing run
// control at start-up; a PC tool presses the emulated pedal, the shaft runs at the pedal's
// speed, and letting go stops it with the needle up. The tool follows the run control's
// moves, the drive's results, the answers to the speed sensor and the run reports.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <thread>

#include "messaging/ShippedQel.h"

namespace {

using namespace std::chrono_literals;

class QelSewingTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start({"--trace", "SYM=4,USC=4"}, prepare()));
        ASSERT_TRUE(qel->waitForOutput("**** Initialization done ***", 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput(readyLine(), 60s)) << qel->output();
        for (const char* name : {"CMsgUMSMoveToWindow", "CMsgUMSResult", "CMsgMSSResult", "CMsgUSCState", "CMsgMSSSet"}) {
            ASSERT_EQ(request(std::string("SUBSCRIBE ") + name), "OK");
        }
    }
    // A change of the copied data, and the line that shows the run control made.
    virtual std::function<void(const std::filesystem::path&)> prepare() { return {}; }
    virtual const char* readyLine() { return "Start USC"; }
    std::string request(const std::string& text)
    {
        EXPECT_TRUE(client.sendMessage(3, text));
        for (int i = 0; i < 200; ++i) {
            const std::optional<std::string> reply = client.readMessageOf(3, 10s);
            if (!reply) return "";
            if (reply->rfind("OK", 0) == 0 || reply->rfind("ERROR", 0) == 0) return *reply;
        }
        return "";
    }
    bool setItem(const std::string& item, double value)
    {
        const std::string text = "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"" + item + "\"</itemId><value>" +
                                 std::to_string(value) + "</value></CMsgPFEChangeItemValue>";
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string reply = request(text);
            if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, " 1") == 0) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // The fields ("Name=value", space-separated) of the first message of the class, in the
    // order received, that has those values (any, with want empty); messages of other classes
    // or values wait for later calls, since the link does not keep the order between classes.
    // "" when none came within the limit.
    std::string next(const std::string& name, const std::vector<std::string>& fields, const std::string& want = "",
                     std::chrono::seconds limit = 10s)
    {
        const auto match = [&](const std::string& text) -> std::string {
            if (text.rfind("<" + name + " ", 0) != 0) return "";
            std::string line;
            for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f + "=" + field(text, f);
            return want.empty() || line == want ? line : "";
        };
        for (auto it = backlog.begin(); it != backlog.end(); ++it) {
            const std::string line = match(*it);
            if (line.empty()) continue;
            backlog.erase(it);
            return line;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<std::string> text = client.readMessageOf(3, 1s);
            if (!text) continue;
            const std::string line = match(*text);
            if (!line.empty()) return line;
            backlog.push_back(*text);
        }
        return "";
    }
    // Forgets what came so far.
    void drop()
    {
        backlog.clear();
        while (client.readMessageOf(3, 200ms)) {
        }
    }
    static std::string field(const std::string& text, const std::string& name)
    {
        const std::size_t open = text.find("<" + name + ">");
        const std::size_t close = text.find("</" + name + ">");
        if (open == std::string::npos || close == std::string::npos) return "?";
        std::string value = text.substr(open + name.size() + 2, close - open - name.size() - 2);
        while (!value.empty() && (value.back() == ' ' || value.back() == '"')) value.pop_back();
        while (!value.empty() && value.front() == '"') value.erase(0, 1);
        return value;
    }

    std::deque<std::string> backlog;
};

}  // namespace

TEST_F(QelSewingTest, ThePedalRunsTheShaftAndLettingGoStopsItWithTheNeedleUp)
{
    const std::vector<std::string> move = {"WindowName", "SoftStop", "Direction", "Rotations", "Speed"};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // The pedal has rested longer than the 500 ms it must.
        std::this_thread::sleep_for(1500ms);
        drop();
        ASSERT_TRUE(setItem("FootControlSensor", 140)) << qel->output();
        EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=1 Value=49"), "") << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=1"), "") << qel->output();
        // (1200 - 5) × 49 / 100 + 5 rpm, at the shipped speed limit of 1200.
        EXPECT_EQ(next("CMsgUMSMoveToWindow", move), "WindowName= SoftStop=0 Direction=1 Rotations=1 Speed=590")
            << qel->output();
        EXPECT_NE(next("CMsgUMSResult", {"State"}, "State=1"), "") << qel->output();
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();
        std::this_thread::sleep_for(500ms);

        ASSERT_TRUE(setItem("FootControlSensor", 0));
        EXPECT_EQ(next("CMsgUMSMoveToWindow", move), "WindowName=USC_NeedleStopTop SoftStop=0 Direction=1 Rotations=1 Speed=25")
            << qel->output();
        EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=0 Reason=0"), "") << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=8"), "") << qel->output();
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output();
    }

    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
    EXPECT_EQ(qel->output().find("/Error/"), std::string::npos) << qel->output();
}

namespace {

// The start-up script makes the paint-accessory control instead, and the module's condition
// sets hold on the emulated machine, which has no embroidery module.
class QelPaintAccessoryTest : public QelSewingTest {
protected:
    std::function<void(const std::filesystem::path&)> prepare() override
    {
        return [](const std::filesystem::path& root) {
            const std::filesystem::path members = root / "members";
            std::filesystem::create_directories(members);
            testing_support::writeFile(members / "usc_sewingcontrol.xml",
                                       "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element "
                                       "TYPE=\"CCmdUSCGetControl\"><ControlType>3</ControlType></Element></Commands>"
                                       "</CCmdComposite></OBJECT>");
            ASSERT_TRUE(testing_support::runIn(members, "zip -q ../startupscripts.zip usc_sewingcontrol.xml"));
            std::string sets = testing_support::readFile(root / "CCV_ConditionSets1.xml");
            for (const char* item : {"AttachEmbroideryModule", "ModuleConnectionOk", "EmbroideryModuleReady",
                                     "EmbroideryModuleCalibrated"}) {
                const std::string line = std::string("<e>") + item + "</e>";
                const std::size_t at = sets.find(line);
                ASSERT_NE(at, std::string::npos) << item;
                sets.replace(at, line.size(), "<e>MainDriveUnblocked</e>");
            }
            // One MainDriveUnblocked per set.
            for (const char* twice : {"<e>MainDriveUnblocked</e>\n<e>MainDriveUnblocked</e>",
                                      "<e>MainDriveUnblocked</e>\r\n<e>MainDriveUnblocked</e>"}) {
                for (std::size_t at; (at = sets.find(twice)) != std::string::npos;) {
                    sets.replace(at, std::string(twice).size(), "<e>MainDriveUnblocked</e>");
                }
            }
            testing_support::writeFile(root / "CCV_ConditionSets1.xml", sets);
        };
    }
    const char* readyLine() override { return "qel is up"; }
};

}  // namespace

TEST_F(QelPaintAccessoryTest, ThePedalMovesTheNeedleDownAndLettingGoMovesItUp)
{
    const std::vector<std::string> move = {"WindowName", "SoftStop", "Direction", "Rotations", "Speed"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::this_thread::sleep_for(1500ms);
        drop();
        ASSERT_TRUE(setItem("FootControlSensor", 140)) << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=1"), "") << qel->output();
        EXPECT_EQ(next("CMsgUMSMoveToWindow", move),
                  "WindowName=Pennaro_NeedleDown SoftStop=1 Direction=1 Rotations=0 Speed=100")
            << qel->output();
        // Reaching the needle-down window is the start.
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();

        ASSERT_TRUE(setItem("FootControlSensor", 0));
        EXPECT_EQ(next("CMsgUMSMoveToWindow", move),
                  "WindowName=Pennaro_NeedleUp SoftStop=0 Direction=1 Rotations=0 Speed=100")
            << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=0"), "") << qel->output();
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output();
        EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=0 Reason=0"), "") << qel->output();
    }

    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
    EXPECT_EQ(qel->output().find("/Error/"), std::string::npos) << qel->output();
}

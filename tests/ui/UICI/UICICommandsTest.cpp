// The input command in scripts: it judges the last input kept since the script was loaded, or
// waits for the next one; the comparison is exact.
#include "ui/UICI/UICITesting.h"

#include "commands/CMDI/CCmdExecuter.h"
#include "commands/CommandTesting.h"
#include "ui/UICI/CMsgUICInput.h"
#include "ui/UICI/Registrations.h"

namespace {

using namespace command_testing;

// The script runs on the UI worker while inputs come from a second worker, so a message has to
// cross threads to reach the command.
class UICICommandsTest : public uici_testing::UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        UICI::registerUICIClasses();
        tool = worker("TOOL");
    }
    // Flushing the UI worker after the send means it has taken this input before the next one goes
    // out, which keeps the order of the lists.
    void input(const std::string& text)
    {
        tool.run([&] {
            UICI::CMsgUICInput::CMsgUICInputSender sender;
            sender.send(text);
        });
        ui.flush();
    }
    messaging_testing::Worker tool{};
};

TEST_F(UICICommandsTest, TheInputCommandJudgesTheLastOrTheNextInput)
{
    struct Case {
        const char* expected;
        bool wait;
        std::vector<std::string> before;  // sent between loading and running
        std::vector<std::string> during;  // sent while the script runs
        const char* outcome;
    };
    // With "no" then "ok" only the later input counts. "OK" against "ok" fails on case alone. When
    // waiting, an "ok" sent beforehand does not settle the command; a second one must follow.
    const Case cases[] = {
        {"", false, {}, {}, "S"},
        {"ok", false, {"no", "ok"}, {}, "S"},
        {"ok", false, {"OK"}, {}, "F"},
        {"ok", true, {"ok"}, {"ok"}, "S"},
        {"ok", true, {}, {"Ok"}, "F"},
    };
    for (const Case& c : cases) {
        auto& client = makeOn<command_testing::RecordingClient>(ui);
        CMDI::CCmdExecuter* executer = nullptr;
        ui.run([&] {
            executer = new CMDI::CCmdExecuter;
            ASSERT_TRUE(executer->loadScriptString(script({element(
                "CCmdUICInput", attribute("Text", text(c.expected)) + attribute("WaitForInput", c.wait ? "1" : "0"))})));
        });
        for (const std::string& line : c.before) input(line);
        ui.run([&] { executer->execute(&client, true); });
        // The flush gives a premature verdict the chance to show up before the check that nothing
        // was heard.
        if (!c.during.empty()) {
            ui.flush();
            EXPECT_EQ(client.heard(), "") << "waits for input";
        }
        for (const std::string& line : c.during) input(line);
        // The verdict may come after the flush, so it is polled for.
        ASSERT_TRUE(testing_support::eventually([&] { return !client.heard().empty(); }));
        EXPECT_EQ(client.heard(), c.outcome) << c.expected << " " << c.wait;
    }
}

}  // namespace

// The run-control manager: which type makes which control, one control at a time, finding
// and releasing only from the control's own thread, and the script command that asks for it.
#include "RunControlTesting.h"

#include "framework/OXF/OMMainThread.h"
#include "machine/USC/CUpperShaftControlEMC.h"
#include "machine/USC/CUpperShaftControlKMT.h"
#include "machine/USC/CUpperShaftControlPennaro.h"
#include "machine/USC/CUpperShaftControlSWC.h"

namespace {

using namespace run_control_testing;

using ManagerTest = RunControlTest;

// Each pass makes a control on the script thread, checks its class, then releases it. The release
// matters to the loop itself, because the manager refuses a new control while one exists and the
// next type would come back null.
TEST_F(ManagerTest, EachTypeMakesItsVariantAndOtherTypesNone)
{
    struct Case {
        std::int32_t type;
        // A dynamic_cast of null gives null, so a refused creation fails the checks for types 0 to
        // 3 and passes only those for 4 and -1.
        std::function<bool(USCI::IUpperShaftControl*)> isVariant;
    } cases[] = {
        {0, [](auto* c) { return dynamic_cast<USC::CUpperShaftControlSWC*>(c) != nullptr; }},
        {1, [](auto* c) { return dynamic_cast<USC::CUpperShaftControlEMC*>(c) != nullptr; }},
        {2, [](auto* c) { return dynamic_cast<USC::CUpperShaftControlKMT*>(c) != nullptr; }},
        {3, [](auto* c) { return dynamic_cast<USC::CUpperShaftControlPennaro*>(c) != nullptr; }},
        {4, [](auto* c) { return c == nullptr; }},
        {-1, [](auto* c) { return c == nullptr; }},
    };
    for (const Case& c : cases) {
        USCI::IUpperShaftControl* made = create(c.type);
        EXPECT_TRUE(c.isVariant(made)) << c.type;
        // Every variant answers 7 when its statechart starts.
        if (made != nullptr) {
            // take() empties the whole journal, not just the answers it returns, so the later take
            // sees only what the release sends. The Id is 0 in both because the sensor has made no
            // request.
            EXPECT_EQ(tap->take({"answer"}), (std::vector<std::string>{"answer 0 7"})) << c.type;
        }
        bool released = false;
        onScriptThread([&] { released = manager.releaseControl(thread); });
        // The answer sent on release is read from the tap below, so pending messages must be
        // handled first.
        settle();
        EXPECT_EQ(released, made != nullptr) << c.type;
        // Going, it tells the sensor it is gone.
        if (made != nullptr) {
            EXPECT_EQ(tap->take({"answer"}), (std::vector<std::string>{"answer 0 5"})) << c.type;
        }
    }
}

TEST_F(ManagerTest, OneControlAtATimeFoundAndReleasedOnlyByItsThread)
{
    USCI::IUpperShaftControl* first = create(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(create(0), nullptr);
    EXPECT_EQ(create(2), nullptr);
    USCI::IUpperShaftControl* found = nullptr;
    onScriptThread([&] { found = manager.findControl(thread); });
    EXPECT_EQ(found, first);
    // Starts as true, and found still holds the first control, so the peer's calls must actually
    // change both for the checks to pass.
    bool released = true;
    onPeer([&] {
        found = manager.findControl(peerRunner->getThread());
        released = manager.releaseControl(peerRunner->getThread());
    });
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(released);
    onScriptThread([&] {
        EXPECT_TRUE(manager.releaseControl(thread));
        EXPECT_FALSE(manager.releaseControl(thread));
    });
}

TEST_F(ManagerTest, DeletingAControlThatDisabledTheStartClearsItBeforeItsLastAnswer)
{
    auto& control = createAs<USC::CUpperShaftControlSWC>(0);
    on<USC::CUpperShaftControlSWC>(control, [](auto& c) { c.disableStart(); });
    tap->take();
    onScriptThread([&] { manager.releaseControl(thread); });
    settle();
    // take() keeps the order of arrival across the kinds named, so this one comparison also proves
    // the sequence.
    EXPECT_EQ(tap->take({"disable", "answer", "ignore"}),
              (std::vector<std::string>{"disable 0", "answer 0 5", "ignore USC_Default"}));
}

TEST_F(ManagerTest, ScriptsMakeAndReleaseEveryType)
{
    // The -1 command gives the control back. If it did not, the next type's script would end in
    // "F", as the last script here does.
    for (std::int32_t type : {1, 2, 3, 0}) {
        RecordingClient client;
        run(script({element("CCmdUSCGetControl", attribute("ControlType", std::to_string(type))),
                    element("CCmdUSCGetControl", attribute("ControlType", "-1"))}),
            client);
        EXPECT_EQ(client.heard(), "S") << type;
    }
    // A second control while one exists fails the command.
    RecordingClient client;
    run(script({element("CCmdUSCGetControl", attribute("ControlType", "3")),
                element("CCmdUSCGetControl", attribute("ControlType", "1"))}),
        client);
    EXPECT_EQ(client.heard(), "F");
}

using ManagerDeathTest = RunControlTest;

TEST_F(ManagerDeathTest, AControlForTheMainThreadIsAFailedCheck)
{
    // Threads are already running, so the threadsafe style starts the test binary afresh for the
    // child instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any output, so only the death itself is checked, not its message.
    EXPECT_DEATH(manager.getControl(0, OXF::OMMainThread::instance(false)), "");
}

}  // namespace

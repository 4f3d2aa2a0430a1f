// The handle keys in the running program: a PC tool attaches the front handles by scripts
// (650 and 677), waits over the second of the attach window and presses front key 0 (its sense
// line on the emulated machine and its key function 70 through the gateway): the display's
// function table asks for the start/stop key (32), the run control arms the security and the
// shaft turns; the next press stops it. A press at once after attaching is eaten with the
// Warning line and asks for nothing.
#include <gtest/gtest.h>

#include "../../machine/USC/SewingRoad.h"

namespace qel_handle_keys {

using namespace sewing_road;

constexpr const char* kEaten =
    "UICW6/Warning/Default> CUIFunctionCheckSafetyCondition: Front Function was eaten because it was engaged while "
    "attaching handle!";

class QelHandleKeysTest : public SewingRoad {
protected:
    static std::string changeBool(const std::string& name, bool value)
    {
        return element("CCmdPARChangeParameter", attribute("ParamName", text(name)) + "<ParamValue TYPE=\"VARIANT\">" +
                                                     variable(1, value ? "1" : "0") + "</ParamValue>");
    }
    // A script command that asks for the machine function, as the gateway's message does.
    static std::string askFor(int function)
    {
        return element("CCmdMsg", shaft_scripts::nested("Message", "CMsgVFMVirtualFunction",
                                                        attribute("FunctionId", std::to_string(function))));
    }
    // Runs the commands as a script that must succeed.
    void runScript(const std::vector<std::string>& commands)
    {
        const std::string answer = run(commands);
        ASSERT_TRUE(shaft_scripts::succeeded(answer)) << answer << qel->output();
    }
    // Waits until the output holds the text more often than the count.
    bool seenMoreThan(const std::string& text, std::size_t count, std::chrono::seconds within = 20s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            if (testing_support::occurrences(qel->output(), text) > count) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // Whether the shaft's speed, read every 200 ms, is above 0 (turning) or 0 within 10 s.
    bool shaftTurns(bool turning)
    {
        for (int look = 0; look < 50; ++look) {
            const std::string answer = run({shaft_scripts::wait(200), toVariable("CCmdIOPDigitalInputToVariable", "diSpeed2", "speed")});
            if (!shaft_scripts::succeeded(answer)) return false;
            if ((valueOf(answer, "speed") > 0.0) == turning) return true;
        }
        return false;
    }
};

}  // namespace qel_handle_keys

using qel_handle_keys::QelHandleKeysTest;
using namespace std::chrono_literals;

TEST_F(QelHandleKeysTest, FrontKeyZeroStartsAndStopsTheShaftOnceTheHandleHasBeenAttachedASecond)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4,CMsgPARParameterChanged=4"));
    ASSERT_EQ(request("SUBSCRIBE CMsgVFMVirtualFunction"), "OK");
    // The start/stop key alone: the foot control unplugged.
    ASSERT_TRUE(setItem("FootControlSensorConnected", 0));
    ASSERT_NO_FATAL_FAILURE(runScript({changeBool("QEL_HANDLES_FRONT_SAFETY", true), changeBool("QEL_HANDLES_FRONT_ATTACHED", true)}));
    ASSERT_TRUE(seenMoreThan("QEL_HANDLES_FRONT_ATTACHED=1 ", 0)) << qel->output();
    std::this_thread::sleep_for(1200ms);
    drop();

    ASSERT_TRUE(setItem("SCKeySenseActive", 1));
    ASSERT_TRUE(virtualFunction(70));
    EXPECT_NE(next("CMsgVFMVirtualFunction", {"FunctionId"}, "FunctionId=32"), "") << qel->output();
    EXPECT_NE(next("CMsgUSSSet", {"Activate"}, "Activate=1"), "") << qel->output();
    // The key held over its start time.
    EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();
    ASSERT_TRUE(virtualFunction(76));
    EXPECT_NE(next("CMsgVFMVirtualFunction", {"FunctionId"}, "FunctionId=33"), "") << qel->output();
    ASSERT_TRUE(setItem("SCKeySenseActive", 0));
    EXPECT_TRUE(shaftTurns(true)) << qel->output();

    ASSERT_TRUE(virtualFunction(70));
    EXPECT_NE(next("CMsgVFMVirtualFunction", {"FunctionId"}, "FunctionId=32"), "") << qel->output();
    EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output();
    // Let go, the security no longer lets every press through.
    ASSERT_NE(next("CMsgUSSSet", {"Activate"}, "Activate=0"), "") << qel->output();
    ASSERT_TRUE(virtualFunction(76));
    EXPECT_TRUE(shaftTurns(false)) << qel->output();

    // Detached, then attached and pressed in one script: inside the attach window.
    const std::size_t detached = testing_support::occurrences(qel->output(), "QEL_HANDLES_FRONT_ATTACHED=0 ");
    ASSERT_NO_FATAL_FAILURE(runScript({changeBool("QEL_HANDLES_FRONT_ATTACHED", false)}));
    ASSERT_TRUE(seenMoreThan("QEL_HANDLES_FRONT_ATTACHED=0 ", detached)) << qel->output();
    drop();
    EXPECT_EQ(testing_support::occurrences(qel->output(), qel_handle_keys::kEaten), 0u);
    ASSERT_NO_FATAL_FAILURE(runScript({changeBool("QEL_HANDLES_FRONT_ATTACHED", true), askFor(70)}));
    EXPECT_TRUE(seenMoreThan(qel_handle_keys::kEaten, 0)) << qel->output();
    ASSERT_TRUE(virtualFunction(76));
    EXPECT_TRUE(none("CMsgVFMVirtualFunction", {"FunctionId"}, "FunctionId=32", 2s)) << qel->output();
    shutDown();
}

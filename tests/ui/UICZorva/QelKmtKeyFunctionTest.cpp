// A handle key's function chosen on the stitch-regulator screen in the running program: with
// the front handles attached, a PC tool touches key 0 on the key bar through the display
// snapshot, chooses the presser foot on the key's function page, and the next press of front
// key 0 asks for the foot's toggle (function 44) instead of the shipped start/stop (32).
#include <gtest/gtest.h>

#include "../../machine/USC/SewingRoad.h"
#include "ui/UICUtil/DisplaySnapshot.h"

namespace qel_kmt_key_function {

using namespace sewing_road;

class QelKmtKeyFunctionTest : public SewingRoad {
protected:
    static std::string changeBool(const std::string& name, bool value)
    {
        return element("CCmdPARChangeParameter", attribute("ParamName", text(name)) + "<ParamValue TYPE=\"VARIANT\">" +
                                                     variable(1, value ? "1" : "0") + "</ParamValue>");
    }
    bool seen(const std::string& text, std::chrono::seconds within = 20s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            if (qel->output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
};

}  // namespace qel_kmt_key_function

using qel_kmt_key_function::QelKmtKeyFunctionTest;
using namespace std::chrono_literals;

TEST_F(QelKmtKeyFunctionTest, AKeyGivenTheFootOnItsFunctionPageTogglesTheFootWhenPressed)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4,UICW6=4,CMsgPARParameterChanged=4"));
    ASSERT_TRUE(seen("CUIWinKMT: screen built")) << qel->output();
    ASSERT_EQ(request("SUBSCRIBE CMsgVFMVirtualFunction"), "OK");
    const std::string answer = run({changeBool("QEL_HANDLES_FRONT_SAFETY", true), changeBool("QEL_HANDLES_FRONT_ATTACHED", true)});
    ASSERT_TRUE(shaft_scripts::succeeded(answer)) << answer << qel->output();
    ASSERT_TRUE(seen("QEL_HANDLES_FRONT_ATTACHED=1 ")) << qel->output();
    // Over the second in which a press after the attach is refused.
    std::this_thread::sleep_for(1200ms);

    // Key 0 on the bar under the mode page, then code 3 in the first row of its page.
    ASSERT_TRUE(display_snapshot::touch(client, 180 + 10 + 3 + 30, 210 + 3 + 25));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(display_snapshot::touch(client, 96 + 232 + 30, 32 + 25));
    ASSERT_TRUE(seen("QEL_HANDLE_KEY0_FUNCTION=3 ")) << qel->output();
    drop();

    ASSERT_TRUE(virtualFunction(70));
    EXPECT_NE(next("CMsgVFMVirtualFunction", {"FunctionId"}, "FunctionId=44"), "") << qel->output();
    ASSERT_TRUE(virtualFunction(76));
    EXPECT_TRUE(none("CMsgVFMVirtualFunction", {"FunctionId"}, "FunctionId=32", 2s)) << qel->output();
    shutDown();
}

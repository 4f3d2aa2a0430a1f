// The running program's thread-tension and bobbin pages: a PC tool touches the left bar's
// tension tile through the display snapshot, finds the page once its content has slid in,
// touches plus and reads the new thread tension through the message gateway; a fill level of 0
// asked for through the gateway, with the lower-thread monitor on as shipped, opens the bobbin
// page by itself. Touches of a blank point while the mode page slides back in from the tension
// page land on no button that passes there, so they open no page and stop no seam.
#include "ui/UICZorva/QelKmtTesting.h"

#include <cstdlib>

#include "../../machine/ShaftScripts.h"
#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/ScopedOSService.h"

namespace {

using namespace std::chrono_literals;

class QelKmtPagesTest : public qel_kmt_testing::QelKmtTest {
protected:
    // A PC tool's change request of a long parameter, as the gateway takes it.
    static std::string changeRequest(std::int32_t id, std::int32_t value)
    {
        ScopedOSService os;
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, new PARI::CVariant(value)));
        PARI::CMsgPARChangeParameter message(parameter.get());
        std::string xml;
        SERI::CStringBufferWriter writer(xml);
        SERI::CObj2XMLStreamer streamer(&writer);
        streamer.streamComplexType(message);
        writer.flush();
        return xml;
    }
    // The thread tension as a remote script reads it (-1 when the script fails).
    double tension()
    {
        if (!client.sendMessage(2, spd_testing::scriptRequest(shaft_scripts::script(
                                       {shaft_scripts::parameterToVariable("SEW_THREAD_TENSION", "tension")}))))
            return -1.0;
        const std::string answer = client.readMessageOf(2, 60s).value_or("");
        return shaft_scripts::variableOf(answer, "tension").value_or(-1.0);
    }
    // Sets an operating item through the gateway; the gateway's other messages meanwhile are kept.
    bool setItem(const std::string& item, int value)
    {
        const std::string message = "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"" + item + "\"</itemId><value>" +
                                    std::to_string(value) + "</value></CMsgPFEChangeItemValue>";
        if (!client.sendMessage(qel_kmt_testing::kGateway, message)) return false;
        for (int read = 0; read < 50; ++read) {
            const std::optional<std::string> reply = client.readMessageOf(qel_kmt_testing::kGateway, 1s);
            if (!reply) continue;
            if (reply->rfind("<", 0) == 0) {
                seen.push_back(*reply);
            } else {
                return reply->size() >= 2 && reply->compare(reply->size() - 2, 2, " 1") == 0;
            }
        }
        return false;
    }
    // The gateway's messages within the time, after those kept.
    std::vector<std::string> gatewayMessages(std::chrono::milliseconds within)
    {
        std::vector<std::string> messages = seen;
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            if (std::optional<std::string> message = client.readMessageOf(qel_kmt_testing::kGateway, 200ms)) messages.push_back(*message);
        }
        return messages;
    }
    std::vector<std::string> seen;
    // The first value of a gateway message (-1 when none).
    static double firstValue(const std::string& message)
    {
        const std::string tag = "<VARIANT_VALUE>";
        const std::size_t at = message.find(tag);
        return at == std::string::npos ? -1.0 : std::strtod(message.c_str() + at + tag.size(), nullptr);
    }
};

}  // namespace

TEST_F(QelKmtPagesTest, TheTensionTileOpensThePageWhosePlusRaisesTheTensionOneStep)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    const double before = tension();
    ASSERT_GE(before, 0.0) << qel->output();
    ASSERT_TRUE(subscribe("CMsgPARChangeParameter"));
    ASSERT_TRUE(display_snapshot::touch(client, 29, 27));
    EXPECT_TRUE(settlesOn("stitch-regulation-tension")) << qel->output();

    ASSERT_TRUE(display_snapshot::touch(client, 55 + 278 + 31, 97 + 27));
    const std::string request = gatewaySent({"<PARAM_ID>14 </PARAM_ID>"});
    EXPECT_NEAR(firstValue(request), before + 0.025, 1e-6) << request;
    for (int look = 0; look < 50 && std::abs(tension() - (before + 0.025)) > 1e-6; ++look) std::this_thread::sleep_for(100ms);
    EXPECT_NEAR(tension(), before + 0.025, 1e-6);
    shutDown();
}

TEST_F(QelKmtPagesTest, AnEmptyBobbinAskedForThroughTheGatewayOpensTheBobbinPage)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    ASSERT_TRUE(client.sendMessage(qel_kmt_testing::kGateway, changeRequest(337, 0)));
    EXPECT_TRUE(settlesOn("stitch-regulation-bobbin")) << qel->output();
    shutDown();
}

TEST_F(QelKmtPagesTest, TouchesOfABlankPointWhileTheModePageSlidesBackStopNoSeam)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4"));
    // A plain seam: the sensor foot unplugged, the pedal resting, then pressed half-way.
    ASSERT_TRUE(setItem("SensorFootConnected", 0));
    ASSERT_TRUE(qel->waitForOutput("mode Sewing::Default", 60s)) << qel->output();
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(subscribe("CMsgVFMVirtualFunction"));
    ASSERT_TRUE(setItem("FootControlSensor", 140));
    // The tension page, and back: the mode page slides in from the right, and the function key
    // under it passes (330, 240) on its way.
    ASSERT_TRUE(display_snapshot::touch(client, 29, 27));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(display_snapshot::touch(client, 29, 27));
    for (const auto until = std::chrono::steady_clock::now() + 1200ms; std::chrono::steady_clock::now() < until;) {
        ASSERT_TRUE(display_snapshot::touch(client, 330, 240));
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    for (const std::string& message : gatewayMessages(2s)) {
        EXPECT_EQ(message.find("<FunctionId>34 </FunctionId>"), std::string::npos) << "the run control was stopped: " << message;
    }
    EXPECT_TRUE(settlesOn("stitch-regulation-page")) << qel->output();
    shutDown();
}

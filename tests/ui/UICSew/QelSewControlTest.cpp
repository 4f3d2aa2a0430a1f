// The running program with the sewing UI's test screen and the pattern-control stand-in switched
// on: the sewing control loads the KMT entry at boot, a pattern number sent by a PC tool over the
// message gateway loads that Practical pattern and shows its number, and the same request while
// the drive runs loads nothing.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "interfaces/SWCI/SewingPatternMessages.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "messaging/ShippedQel.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/GoldenImage.h"
#include "support/ScopedOSService.h"
#include "support/SensorFootTesting.h"
#include "ui/UICSew/CUIWinSewTest.h"
#include "ui/UICSew/QelSewTestScreen.h"

namespace {

using namespace std::chrono_literals;

const PegRect kNumberField(20, 20, 79, 43);

class QelSewControlTest : public sew_testing::QelSewTestScreen {
protected:
    // A message as a PC tool writes it to the gateway.
    template <class Message>
    static std::string xmlOf(Message& message)
    {
        std::string xml;
        SERI::CStringBufferWriter writer(xml);
        SERI::CObj2XMLStreamer streamer(&writer);
        streamer.streamComplexType(message);
        writer.flush();
        return xml;
    }
    static std::string selection(std::int32_t number)
    {
        ScopedOSService os;
        SWCI::CMsgSWCSelectPattern message(number);
        return xmlOf(message);
    }
    static std::string driveSet(bool activate)
    {
        ScopedOSService os;
        USSI::CMsgUSSSet message(activate);
        return xmlOf(message);
    }
    // The pixels of the number field.
    static std::string area(const std::string& pixels)
    {
        std::string out;
        for (int y = kNumberField.wTop; y <= kNumberField.wBottom; ++y) {
            out += pixels.substr((std::size_t(y) * 480 + kNumberField.wLeft) * 4, std::size_t(kNumberField.Width()) * 4);
        }
        return out;
    }
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }
    // The output once it holds the text the given number of times, within the limit.
    bool awaitCount(testing_support::QelProcess& program, const std::string& what, std::size_t times)
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (count(program.output(), what) >= times) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

}  // namespace

TEST_F(QelSewControlTest, TheKmtEntryLoadsAtBootARemoteNumberLoadsItsPatternAndNothingLoadsWhileTheDriveRuns)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(true));
    testing_support::QelProcess& program = *qel;
    // The KMT entry as a single pattern (kind 24) and as the control's load message.
    ASSERT_TRUE(program.waitForOutput("CSewPatternControlStandIn: load (CMsgSWCLoadNewCombination)", 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("CSewPatternControlStandIn: load\n", 60s)) << program.output();
    std::optional<std::string> before = firstPage();
    ASSERT_TRUE(before) << program.output();
    const std::string loadTrace = "CSewPatternControlStandIn: load (CMsgSWCLoadNewCombination)";
    const std::size_t bootLoads = count(program.output(), loadTrace);

    // Practical pattern 4 (the blind hem) from a PC tool.
    ASSERT_TRUE(client.sendMessage(3, selection(4)));
    ASSERT_TRUE(awaitCount(program, loadTrace, bootLoads + 1)) << program.output();
    // The number field changes and then stays.
    std::optional<std::string> shown;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::this_thread::sleep_for(100ms);
        const std::optional<std::string> now = top();
        if (!now) continue;
        if (shown && area(*shown) == area(*now) && area(*now) != area(*before)) break;
        shown = now;
    }
    ASSERT_TRUE(shown && area(*shown) != area(*before)) << program.output();
    EXPECT_TRUE(matchesArea(*shown, kNumberField, "sew-control-number-4"));

    // The drive runs: pattern 2 is refused with the trace and nothing loads.
    ASSERT_TRUE(client.sendMessage(3, driveSet(true)));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(client.sendMessage(3, selection(2)));
    const std::string refused = "CUICSewControl: selection of pattern 2 refused while sewing";
    ASSERT_TRUE(program.waitForOutput(refused, 20s)) << program.output();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(count(program.output(), loadTrace), bootLoads + 1) << program.output();
    EXPECT_EQ(count(program.output(), refused), 1u) << "only the active sewing control takes it\n" << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}

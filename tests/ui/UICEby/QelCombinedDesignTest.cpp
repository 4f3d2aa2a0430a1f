// The running program: nothing of the shipped program makes a combined design, through start-up
// and a sewing run alike (each instance would trace the count of them on "UICEby"), and the
// embroidery reports a PC tool posts by name over the message gateway reach nobody: each is
// traced as not received and the program runs on. Damaged resume-snapshot files in the data
// folder are never read: the shipped machine starts into stitch-regulated sewing as usual.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "machine/USC/SewingRoad.h"
#include "support/ThreadTesting.h"

namespace {

using namespace sewing_road;

class QelCombinedDesignTest : public SewingRoad {
protected:
    static std::string gatewayMessage(const std::string& className, const std::string& fields)
    {
        return "<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">";
    }
    static std::string element(const std::string& name, const std::string& value) { return "<" + name + ">" + value + "</" + name + ">"; }
    // Lines of the output that begin with the text and hold the other.
    static int linesWith(const std::string& output, const std::string& begin, const std::string& holds)
    {
        int n = 0;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) n += line.rfind(begin, 0) == 0 && line.find(holds) != std::string::npos;
        return n;
    }
    static int occurrences(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    void pedal(bool down)
    {
        ASSERT_TRUE(setItem("FootControlSensor", down ? 140 : 0));
        EXPECT_NE(next("CMsgUSCState", {"Started"}, down ? "Started=1" : "Started=0"), "") << qel->output();
    }
};

}  // namespace

TEST_F(QelCombinedDesignTest, NoCombinedDesignIsMadeAndEmbroideryReportsFromAToolReachNobody)
{
    ASSERT_NO_FATAL_FAILURE(
        startSewing("USC=4,UICEby=4,CMsgEBYStitchingStarted=4,CMsgEBYStitchingStatus=4,CMsgEBYStitchingStopped=4"));
    drop();
    ASSERT_NO_FATAL_FAILURE(pedal(true));
    ASSERT_NO_FATAL_FAILURE(pedal(false));

    ASSERT_TRUE(client.sendMessage(kGateway, gatewayMessage("CMsgEBYStitchingStarted", "")));
    ASSERT_TRUE(client.sendMessage(kGateway, gatewayMessage("CMsgEBYStitchingStatus", element("StitchIndex", "12") + element("LayerIndex", "1") +
                                                                                         element("LayerTime", "2") + element("TotalTime", "3"))));
    ASSERT_TRUE(client.sendMessage(kGateway, gatewayMessage("CMsgEBYStitchingStopped", element("StopReason", "2"))));
    const bool allTraced = testing_support::eventually([&] {
        const std::string output = qel->output();
        return linesWith(output, "CMsgEBYStitchingStarted", "No receiver!") >= 1 && linesWith(output, "CMsgEBYStitchingStatus", "No receiver!") >= 1 &&
               linesWith(output, "CMsgEBYStitchingStopped", "No receiver!") >= 1;
    });
    EXPECT_TRUE(allTraced) << qel->output();
    // The program still sews.
    ASSERT_NO_FATAL_FAILURE(pedal(true));
    ASSERT_NO_FATAL_FAILURE(pedal(false));
    EXPECT_EQ(occurrences(qel->output(), "CUICEbyCombinedDesign"), 0) << qel->output();
    shutDown();
}

TEST_F(QelCombinedDesignTest, DamagedResumeSnapshotFilesAreLeftAloneAndTheMachineStartsAsUsual)
{
    using namespace std::string_literals;
    const std::string data = "\x02\x00\x00\x00garbage that is no parameter set\xff\xfe"s;
    const std::string xml = "<root>\r\n<e>3</e>\r\n<e>oops";
    const auto contents = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    fs::path root;
    ASSERT_NO_FATAL_FAILURE(startAsShipped(
        "MAC=4,UICEby=4",
        [&](const fs::path& folder) {
            root = folder;
            std::ofstream(folder / "ebysnapshot.dat", std::ios::binary) << data;
            std::ofstream(folder / "ebysnapshot.xml", std::ios::binary) << xml;
        },
        "Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'"));
    shutDown();
    EXPECT_EQ(occurrences(qel->output(), "ebysnapshot"), 0) << qel->output();
    EXPECT_EQ(occurrences(qel->output(), "CUICEbyCombinedDesign"), 0) << qel->output();
    EXPECT_EQ(contents(root / "ebysnapshot.dat"), data);
    EXPECT_EQ(contents(root / "ebysnapshot.xml"), xml);
}

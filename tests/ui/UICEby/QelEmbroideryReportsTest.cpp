// The running program: a PC tool posts the embroidery module's reports by name through the
// message gateway. Nothing of the embroidery UI is made in the program: only the simulator's
// fabric view takes the hoop position, the other reports are traced as not received, no hoop
// model appears and the program runs on.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "messaging/ShippedQel.h"
#include "support/ThreadTesting.h"

namespace {

using namespace std::chrono_literals;

// Wraps ready-made fields in one element named after the message class. With class "A" and
// field("B", "1") the result is <A ID="0 " VERSION="0 "><B>1</B></A>. Neither helper escapes its
// text, so values must not contain markup characters.
std::string gatewayMessage(const std::string& className, const std::string& fields)
{
    return "<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">";
}
std::string field(const std::string& name, const std::string& value) { return "<" + name + ">" + value + "</" + name + ">"; }

class QelEmbroideryReportsTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Posts one message and reads replies until one begins with "OK". A reply beginning with
    // "ERROR" fails the test, and other replies are skipped. The 20 seconds apply to each read,
    // not to the whole loop. A fatal assertion here leaves only this method, so the test body goes
    // on to its next line.
    void send(const std::string& className, const std::string& fields)
    {
        ASSERT_TRUE(client.sendMessage(3, gatewayMessage(className, fields)));
        for (;;) {
            const std::optional<std::string> reply = client.readMessageOf(3, 20s);
            ASSERT_TRUE(reply.has_value()) << qel->output();
            if (reply->rfind("OK", 0) == 0) return;
            ASSERT_NE(reply->rfind("ERROR", 0), 0u) << className << ": " << *reply;
        }
    }
    static std::string hoopStatus(int type, int moving)
    {
        return field("HoopType", std::to_string(type)) + field("MovingStatus", std::to_string(moving)) + field("PosInHoopX", "100") +
               field("PosInHoopY", "200") + field("XSensorIsOk", "1") + field("YSensorIsOk", "1");
    }
    // Matches may overlap, since the search resumes one character after the last hit: "aa" is
    // found twice in "aaa".
    static int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(QelEmbroideryReportsTest, ModuleReportsFromAToolReachNobodyAndTheProgramRunsOn)
{
    // A fatal failure inside start() would only return from start(). The wrapper ends the test as
    // well, before qel is dereferenced.
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "CMsgEBYHoopStatus=4,CMsgEBYStitchingStopped=4,CMsgEBYStitchingStatus=4,UICEby=4"}));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    send("CMsgEBYHoopStatus", hoopStatus(4, 1));
    send("CMsgEBYHoopStatus", hoopStatus(99, 2));
    send("CMsgEBYStitchingStopped", field("StopReason", "7"));
    send("CMsgEBYStitchingStatus", field("StitchIndex", "5") + field("LayerIndex", "1") + field("LayerTime", "2") + field("TotalTime", "3"));
    // The traces are polled for, and the wait accepts two or more. The exact comparison afterwards
    // catches a surplus one. The two expected lines belong to the two stitching reports, because
    // the hoop reports are taken.
    const bool allTraced = testing_support::eventually([&] { return count(program.output(), " No receiver!") >= 2; });
    EXPECT_TRUE(allTraced) << program.output();
    EXPECT_EQ(count(program.output(), " No receiver!"), 2) << program.output();
    int hoopsTaken = 0;
    // Both fragments must stand on the same trace line, so the output is examined line by line
    // instead of being counted as a whole.
    std::istringstream lines(program.output());
    for (std::string line; std::getline(lines, line);) {
        hoopsTaken += line.find("CMsgEBYHoopStatus from the peer sent as ") != std::string::npos && line.find("(taken)") != std::string::npos;
    }
    EXPECT_EQ(hoopsTaken, 2) << program.output();
    // The program still answers.
    send("CMsgEBYHoopStatus", hoopStatus(13, 0));
    EXPECT_FALSE(program.waitForExit(0ms).has_value()) << program.errors();
    EXPECT_EQ(count(program.output(), "CUICEbyModelHoop"), 0);
}

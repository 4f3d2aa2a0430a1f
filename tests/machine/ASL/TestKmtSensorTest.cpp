// The sensor test: the movement arithmetic, a test run against a foot played by the test with
// its LED checks, readings and announcements, the LED that does not follow, and stops and
// failures that come when no test runs.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "support/XmlenvTesting.h"

using namespace kmt_testing;
using ASL::CTestKmtSensor;

namespace {

// Every announcement of the test's six results as "id=value".
class ResultProbe : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    ResultProbe()
    {
        // Ids 245 to 247 carry x, y and direction of sensor 0, ids 678 to 680 the same for sensor
        // 1, as the expected values further down show.
        for (std::int32_t id : {245, 246, 247, 678, 679, 680}) subscribe(id, true);
    }
    // Any value that is neither a long nor a float is recorded as "none". Floats are rounded to
    // whole numbers, so a direction of 53.13 is kept as "53" and the expectations need no
    // tolerance.
    void receive(const PARI::CMsgPARParameterChanged& message) override
    {
        const PARI::CVariant* value = message.getParameter()->getValue(PARI::CParameter::Default, false);
        std::string text = "none";
        if (value != nullptr && value->isLong()) text = std::to_string(value->getLong());
        if (value != nullptr && value->isFloat()) text = std::to_string(static_cast<int>(std::lround(value->getFloat())));
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::to_string(message.getParameterId()) + "=" + text);
    }
    // Hands out a copy made under the lock, so the caller can compare it while further messages
    // arrive.
    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// Big-endian 16 bits.
Bytes xy(std::int16_t x, std::int16_t y)
{
    // The cast to unsigned comes before the shift, so a negative number travels as its two's
    // complement: -4 is 0xFFFC and goes out as 0xFF, 0xFC.
    const auto u = [](std::int16_t v) { return static_cast<std::uint16_t>(v); };
    return Bytes{'Z', static_cast<std::uint8_t>(u(x) >> 8), static_cast<std::uint8_t>(u(x)), static_cast<std::uint8_t>(u(y) >> 8),
                 static_cast<std::uint8_t>(u(y))};
}

// Plays both feet with one shared state: the LED and the movement set here answer the left and the
// right link alike. The tests drive the sensor test on the ASL worker and read its effects from
// the writes, the client's reports and the probe.
class TestKmtSensorTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        ui = std::make_unique<messaging_testing::Worker>(worker("UI", 10));
        results = &makeOn<ResultProbe>(*ui);
        // Takes the lock because the test body changes the foot's state between requests. An empty
        // request counts as letter 0 and falls through to the ordinary application foot, as does
        // every letter not handled here.
        const auto foot = [this](const Bytes& request) -> Bytes {
            std::lock_guard lock(m_footMutex);
            switch (request.empty() ? 0 : request[0]) {
            case 'l':
                // The request is acknowledged even when the LED does not follow, so only the
                // answer to 'L' reveals that it stayed off.
                led = ledFollows && request.size() > 1 ? request[1] : led;
                return Bytes{0x06};
            case 'L': return Bytes{'L', led};
            case 'Z': return xy(dx, dy);
            default: return applicationFoot(request);
            }
        };
        left.setAnswer(foot);
        right.setAnswer(foot);
        kmt = &link(true);
        std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ASL/ASL_CAslConfigurations1.xml", std::ios::binary);
        const std::string record((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        asl->run([&] {
            // The shipped configuration supplies the angle and signs that the expected movements
            // depend on.
            EXPECT_EQ(testing_support::fromXmlenvDocument(record, kmt->configuration), 1);
            for (std::int32_t sensor : {0, 1}) {
                // With a resolution of 1 in both directions a raw increment equals one unit of
                // movement, which keeps the expected sums readable.
                kmt->versions.setResolutionX(sensor, 1.0F);
                kmt->versions.setResolutionY(sensor, 1.0F);
            }
        });
    }
    CTestKmtSensor& test() { return kmt->testKmtSensor; }
    // Only hands the command to the runner and lets the messages settle. Nothing is sent to the
    // foot until startTest() is called as well.
    void execute()
    {
        kmt->runner1.addCommand(&test(), &client);
        settle();
    }
    // The pair stays in force until the next call, so every further 'Z' reading reports the same
    // movement again and adds it to the sums once more.
    void setFoot(std::int16_t x, std::int16_t y)
    {
        std::lock_guard lock(m_footMutex);
        dx = x;
        dy = y;
    }
    // Case matters here: 'l' switches the LED and 'L' asks for its state. Only the left foot is
    // counted.
    std::size_t writesOf(char letter)
    {
        const std::string letters = left.letters();
        return static_cast<std::size_t>(std::count(letters.begin(), letters.end(), letter));
    }
    // The state is read on the ASL worker, where the test changes it. The lambda writes a local by
    // reference, so this relies on run() returning only after the lambda has ended.
    bool isIn(CTestKmtSensor::State state)
    {
        bool in = false;
        asl->run([&] { in = test().isIn(state); });
        return in;
    }
    // The flush lets the UI worker deal with the announcements already queued for it before the
    // list is copied.
    std::vector<std::string> resultsSeen()
    {
        ui->flush();
        return results->seen();
    }

    std::unique_ptr<messaging_testing::Worker> ui;
    ResultProbe* results = nullptr;
    KmtLink* kmt = nullptr;
    // Guards led, ledFollows, dx and dy, which the foot's answers and the test body share.
    std::mutex m_footMutex;
    std::uint8_t led = 0;
    bool ledFollows = true;
    std::int16_t dx = 0;
    std::int16_t dy = 0;
};

// Raw increments of one reading, the movement they make and the direction of it.
struct Reading {
    std::int32_t sensor;
    std::int32_t x;
    std::int32_t y;
    // The two sums are the totals expected after this reading, including the earlier readings of
    // the same run.
    double xSum;
    double ySum;
    // Degrees from 0 up to 360, counted from positive x towards positive y: a movement of (-1, 1)
    // gives 135 and (1, -1) gives 315.
    double beta;
};

// The direction comes from the single reading, not from the sums. In the run with two readings the
// second moves sensor 0 by (4000, -3), which gives about 359.957 degrees, although 6000 + 4000
// reaches the limit and both sums are back at 0.
TEST_F(TestKmtSensorTest, EachReadingTurnsIntoAMovementAndADirection)
{
    // Angle 0 and the signs 1 (shipped): sensor 0 moves by (x, -y), sensor 1 by (-x, y).
    const std::vector<std::vector<Reading>> runs = {
        {{0, 0, -5, 0, 5, 0}},
        {{0, -1, -1, -1, 1, 135}},
        {{0, 1, 1, 1, -1, 315}},
        {{0, -1, 1, -1, -1, 225}},
        {{1, 1, 1, -1, 1, 135}},
        // Reaching 10000 in x or y clears both sums of that sensor; negative sums grow on.
        {{0, 6000, 0, 6000, 0, 0}, {0, 4000, 3, 0, 0, 360 - std::atan(3.0 / 4000) * 180 / 3.1415926535}},
        {{1, 20000, 0, -20000, 0, 180}},
    };
    for (const std::vector<Reading>& run : runs) {
        asl->run([&] {
            // A new object for each run starts with empty sums, so no run depends on the one
            // before it.
            auto fresh = std::make_unique<CTestKmtSensor>(nullptr, nullptr, asl->thread);
            fresh->setVersions(&kmt->versions);
            for (const Reading& r : run) {
                fresh->computeXY(r.sensor, r.x, r.y);
                EXPECT_NEAR(fresh->getXSum(r.sensor), r.xSum, 1e-9) << r.x << " " << r.y;
                EXPECT_NEAR(fresh->getYSum(r.sensor), r.ySum, 1e-9) << r.x << " " << r.y;
                // The truncated constant of pi moves the angle by about 1e-9.
                EXPECT_NEAR(fresh->getBeta(r.sensor), r.beta, 1e-6) << r.x << " " << r.y;
            }
        });
    }
    // Halves round away from zero on both sides, so 2.5 becomes 3 and -2.5 becomes -3.
    for (const auto& [value, rounded] : std::vector<std::pair<double, std::int32_t>>{{2.5, 3}, {-2.5, -3}, {-0.4, 0}, {0.49, 0}}) {
        EXPECT_EQ(CTestKmtSensor::roundSum(value), rounded) << value;
    }
}

TEST_F(TestKmtSensorTest, ATestSwitchesTheLedOnAnnouncesTheReadingsAndSwitchesItOffOnStop)
{
    execute();
    asl->run([&] {
        // The results are enabled before the start, so that the zeros announced at the beginning
        // are seen too.
        test().setResultsEnabled(true);
        test().startTest();
    });
    settle();
    const std::vector<Bytes> writes = left.writes();
    // An assertion rather than an expectation, because the next lines index the first three
    // writes: LED on, the question whether it is on, then the first reading.
    ASSERT_GE(writes.size(), 3U);
    EXPECT_EQ(writes[0], (Bytes{'l', 1}));
    EXPECT_EQ(writes[1], bytes("L"));
    EXPECT_EQ(writes[2], bytes("Z"));
    EXPECT_TRUE(isIn(CTestKmtSensor::kTestRunning));
    // The first announcement starts from zero.
    EXPECT_EQ(resultsSeen(), (std::vector<std::string>{"245=0", "246=0", "247=0", "678=0", "679=0", "680=0"}));

    // Readings every KMT_GETXYDATA_TIME (100 ms); only what changed is announced again.
    setFoot(3, -4);
    // Counted after the foot has its new values, so the next 'Z' is certain to return them. Ten
    // ticks for 100 ms make one tick 10 ms.
    const std::size_t before = writesOf('Z');
    EXPECT_EQ(ticksUntil([&] { return writesOf('Z') > before; }), 10);
    settle();
    // The probe keeps its whole history, so the zeros still lead the list. The foot's (3, -4)
    // moves sensor 0 by (3, 4), direction 53.13, and sensor 1 by (-3, -4), direction 233.13.
    // Exactly one reading may have been added, as a second would double the sums.
    EXPECT_EQ(resultsSeen(), (std::vector<std::string>{"245=0", "246=0", "247=0", "678=0", "679=0", "680=0", "245=3", "246=4", "247=53",
                                                       "678=-3", "679=-4", "680=233"}));
    // A running test leaves the command open; its report comes only with the stop.
    EXPECT_TRUE(client.reports().empty());

    asl->run([&] { test().stopTest(SYMI::CConfirmationTokenPtr()); });
    EXPECT_TRUE(tickUntil([&] { return !client.reports().empty(); }));
    EXPECT_EQ(client.reports(), std::vector<std::string>{"done"});
    const std::vector<Bytes> after = left.writes();
    // Looked up from the end, because the number of readings in between does not matter. Switching
    // off is checked by asking back, just as switching on was.
    EXPECT_EQ(after[after.size() - 2], (Bytes{'l', 0}));
    EXPECT_EQ(after.back(), bytes("L"));
    EXPECT_TRUE(isIn(CTestKmtSensor::kIdle));
}

TEST_F(TestKmtSensorTest, AnLedThatStaysOffFailsTheTestAfterFiveAttemptsAndALaterStopReportsNothing)
{
    {
        std::lock_guard lock(m_footMutex);
        // The LED starts at 0 and now stays there, so each 'L' answers "off" however often the
        // test sends 'l'.
        ledFollows = false;
    }
    execute();
    asl->run([&] { test().startTest(); });
    EXPECT_TRUE(tickUntil([&] { return !client.reports().empty(); }));
    EXPECT_EQ(client.reports(), std::vector<std::string>{"failed"});
    // Each attempt is a pair, one request to switch and one to ask back, hence five of both
    // letters, while the failure itself is logged once.
    EXPECT_EQ(writesOf('l'), 5U);
    EXPECT_EQ(writesOf('L'), 5U);
    EXPECT_EQ(count(TCSI::Level::Error, "cannot switch KMT-Foot-LED on"), 1U);
    EXPECT_EQ(count(TCSI::Level::Error, "KMT-Command execution command CTestKmtSensor failed."), 1U);

    // The command has reported: a stop while idle tells nobody again.
    asl->run([&] { test().stopTest(SYMI::CConfirmationTokenPtr()); });
    settle();
    EXPECT_EQ(client.reports(), std::vector<std::string>{"failed"});
}

// A command failure or time-out while no test runs fails the command once, while it runs; before
// it runs and after it has reported it tells nobody.
TEST_F(TestKmtSensorTest, AFailureWhileIdleFailsTheRunningCommandOnceAndNothingElse)
{
    // Runs either kind of failure on the ASL worker and waits until its consequences have been
    // dealt with.
    const auto fail = [&](bool timeout) {
        asl->run([&] { timeout ? test().commandTimeout() : test().commandFailed(); });
        settle();
    };
    // The trace lines add up over the whole test, so the rounds below compare with a count taken
    // beforehand instead of a fixed number.
    const auto failures = [&] { return count(TCSI::Level::Error, "KMT-Command execution command CTestKmtSensor failed."); };
    for (bool timeout : {false, true}) {
        SCOPED_TRACE(timeout);
        fail(timeout);
        EXPECT_TRUE(isIn(CTestKmtSensor::kIdle));
        EXPECT_TRUE(client.reports().empty());
    }
    for (bool timeout : {false, true}) {
        SCOPED_TRACE(timeout);
        const std::size_t before = failures();
        // Clears the previous round's report, so that the list compared at the end belongs to this
        // round alone.
        client.clear();
        // The runner takes the command again only once it has ended.
        execute();
        fail(timeout);
        EXPECT_TRUE(isIn(CTestKmtSensor::kSendingCommandFailed));
        // The other kind of failure follows the first, to show that neither order of the two
        // produces a second report or a second error line.
        fail(!timeout);
        EXPECT_EQ(client.reports(), std::vector<std::string>{"failed"});
        EXPECT_EQ(failures(), before + 1);
    }
    EXPECT_TRUE(left.writes().empty());
}

// Ending before startTest() counts as "done", not as a failure. Since the LED was never switched
// on, no request to switch it off goes to the foot either.
TEST_F(TestKmtSensorTest, AStopBeforeTheTestStartedEndsTheCommandOnce)
{
    execute();
    asl->run([&] { test().stopTest(SYMI::CConfirmationTokenPtr()); });
    settle();
    asl->run([&] { test().stopTest(SYMI::CConfirmationTokenPtr()); });
    settle();
    EXPECT_EQ(client.reports(), std::vector<std::string>{"done"});
    EXPECT_TRUE(left.writes().empty());
}

}  // namespace

// The foot-id detection on the shipped machine's foot-recognition wiring: the four readings of a
// foot code, the rows that turn it into the optic id, the stitch-regulator and
// length-measurement states, and a lowered foot under a running drive.
#include <gtest/gtest.h>

#include "RecognitionTesting.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "machine/PFRPelmo2/CPresserFootIdDetection.h"

using namespace recognition_testing;
using PFRPelmo2::CPresserFootIdDetection;

namespace {

// The counters are atomic, so a report made on one thread can be read on another.
struct CountingManager : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

// The change requests of QEL_PRESSER_FOOT_RECOGNIZED.
class RecognizedRequests : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    // Subscribing happens in the constructor, which is why the fixture creates this object inside
    // tst.run.
    RecognizedRequests() { subscribe(369, true); }
    void receive(const PARI::CMsgPARChangeParameter& m) override { last = plain(valueOf(m.getParameter().get())); }
    std::string last;
};

// Drives a real detection through announced parameters and timer ticks. The detection is created
// and used on pfr, while the receiver of the change requests lives on tst.
class DetectionTest : public RecognitionTest {
protected:
    void SetUp() override
    {
        RecognitionTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the derived one
        // has to stop by itself.
        if (HasFatalFailure()) return;
        tst.run([this] { recognizedRequests = std::make_unique<RecognizedRequests>(); });
        bool ready = false;
        CountingManager manager;
        {
            // The block drops the test's own reference to the token before the failure count is
            // read; the manager is declared outside it and so outlives that reference.
            SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&manager));
            pfr.run([&] {
                detection = std::make_unique<CPresserFootIdDetection>();
                // The result is carried out in a variable because an ASSERT inside the lambda
                // would leave only the lambda, not SetUp.
                ready = detection->resolveRelations() && detection->readConfiguration();
                detection->initialize(token);
            });
        }
        ASSERT_TRUE(ready);
        ASSERT_EQ(manager.failed, 0);
        ASSERT_TRUE(detection->isIn(CPresserFootIdDetection::kInit));
    }
    void TearDown() override
    {
        tst.run([this] { recognizedRequests.reset(); });
        // The drive state is kept statically, so it is reset here to keep one test's running drive
        // out of the next test.
        UMSI::CMsgUMSDriveState::resetLastState();
        RecognitionTest::TearDown();
    }
    void destroyOnPfr() override { detection.reset(); }
    // Ticks of the detection's timer (100 ms each).
    void detectionTicks(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Settling after each tick lets its effects finish before the next one, so the tick
            // counts in the tests are exact.
            step(10);
            settle();
        }
    }
    bool in(CPresserFootIdDetection::State state)
    {
        bool is = false;
        pfr.run([&] { is = detection->isIn(state); });
        return is;
    }
    // Takes the announcements since the last call and keeps the values of parameter 355: "355=5"
    // becomes "5". Announcements of other parameters are used up as well.
    std::vector<std::string> publishedIds()
    {
        std::vector<std::string> ids;
        for (const std::string& a : newlyAnnounced()) {
            if (a.rfind("355=", 0) == 0) ids.push_back(a.substr(4));
        }
        return ids;
    }

    std::unique_ptr<CPresserFootIdDetection> detection;
    std::unique_ptr<RecognizedRequests> recognizedRequests;
};

class PlainSignalDetectionTest : public DetectionTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which creates the detection and reads its
        // configuration.
        withOutputs = false;
        DetectionTest::SetUp();
    }
};

}  // namespace

TEST_F(DetectionTest, FourReadingsMakeTheFootIdAndAChangedIdPublishesItsRowOnce)
{
    struct Row {
        double code;
        std::vector<std::string> published;
    };
    // 17 is read as 1, 0, 1, 0; 255 as 3, 3, 3, 3 and has two rows (the later wins); 9 has none.
    const Row rows[] = {{17, {"5"}}, {17, {}}, {255, {"7"}}, {9, {}}, {2, {"6"}}};
    // The rows depend on their order, since the detection keeps its last id: the second 17
    // publishes nothing because the id has not changed. A code is read as base-4 digits, lowest
    // first, so 2 gives 2, 0, 0, 0 and publishes 6.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        attachFoot(row.code);
        detectionTicks(8);
        EXPECT_EQ(publishedIds(), row.published);
    }
    // The trace carries the id put together from the readings, not the published row, which is 7.
    EXPECT_TRUE(wasTraced("PFRPelmo2", "PresserfootId: 255"));
}

TEST_F(PlainSignalDetectionTest, WithoutTheSelectOutputsTheIdIsThePlainSignal)
{
    attachFoot(2);
    detectionTicks(4);
    EXPECT_EQ(publishedIds(), std::vector<std::string>{"6"});
}

TEST_F(DetectionTest, TheStitchRegulatorFootPublishesItsRowAndRevokesTheRecognition)
{
    attachFoot(17);
    // Two ticks leave the round of four readings unfinished, so code 17 has published nothing and
    // the 70 below comes from the stitch regulator alone.
    detectionTicks(2);
    announce(248, new PARI::CVariant(true));
    EXPECT_TRUE(in(CPresserFootIdDetection::kKMT));
    EXPECT_EQ(publishedIds(), std::vector<std::string>{"70"});
    tst.run([&] { EXPECT_EQ(recognizedRequests->last, "0"); });
    detectionTicks(8);
    EXPECT_TRUE(publishedIds().empty()) << "no reading in KMT";
    announce(248, new PARI::CVariant(false));
    EXPECT_TRUE(in(CPresserFootIdDetection::kInit)) << "the foot is up: reading again";
}

TEST_F(DetectionTest, LengthMeasurementPublishesAChangeOfTheSignalAndReturnsToPolling)
{
    // Signal 1 stands before the measurement begins, so that the later 2 counts as a change.
    attachFoot(1);
    announce(372, new PARI::CVariant(true));
    EXPECT_TRUE(in(CPresserFootIdDetection::kStartLMS));
    announce(217, new PARI::CVariant(CPresserFootIdDetection::kLengthMeasurementFoot));
    EXPECT_TRUE(in(CPresserFootIdDetection::kPolling));
    detectionTicks(5);
    EXPECT_TRUE(in(CPresserFootIdDetection::kPolling)) << "a constant signal";
    // Empties the list, so the check below sees only what the changed signal publishes.
    newlyAnnounced();
    attachFoot(2);
    detectionTicks(1);
    EXPECT_TRUE(in(CPresserFootIdDetection::kIsLMS));
    EXPECT_EQ(publishedIds(), std::vector<std::string>{"60"});
    // The request for 369 ends kIsLMS; signal 2 is still present and now gives its normal row 6
    // instead of 60.
    request(369, new PARI::CVariant(true));
    EXPECT_TRUE(in(CPresserFootIdDetection::kPolling));
    EXPECT_EQ(publishedIds(), std::vector<std::string>{"6"}) << "the row of the signal as it stands";
}

TEST_F(DetectionTest, WithTheFootDownARunningDriveKeepsTheStateAndForgetsTheRequests)
{
    announce(54, new PARI::CVariant(false));
    EXPECT_TRUE(in(CPresserFootIdDetection::kDriveStopped));
    tst.run([] { MSGI::TMsgSender<UMSI::CMsgUMSDriveState>().send(std::int32_t(1)); });
    settle();
    EXPECT_TRUE(in(CPresserFootIdDetection::kDriveRunning));
    // Both requests arrive while the drive runs. After the stop the state is kDriveStopped, not
    // length measurement or stitch regulator, and raising the foot later starts a normal reading.
    announce(372, new PARI::CVariant(true));
    announce(248, new PARI::CVariant(true));
    EXPECT_TRUE(in(CPresserFootIdDetection::kDriveRunning));
    tst.run([] { MSGI::TMsgSender<UMSI::CMsgUMSDriveState>().send(std::int32_t(0)); });
    settle();
    EXPECT_TRUE(in(CPresserFootIdDetection::kDriveStopped));
    attachFoot(17);
    detectionTicks(8);
    EXPECT_TRUE(publishedIds().empty()) << "no reading with the foot down";
    announce(54, new PARI::CVariant(true));
    detectionTicks(4);
    EXPECT_EQ(publishedIds(), std::vector<std::string>{"5"}) << "raised: read afresh, complete on the fourth tick";
}

// Inside length measurement or the stitch-regulator foot the foot's moves are only remembered;
// leaving either returns to reading when the foot was last up, else to the lowered foot.
TEST_F(DetectionTest, LeavingLengthMeasurementOrTheStitchRegulatorFootFollowsTheRememberedFoot)
{
    // The last move inside decides: "lowered and raised inside" announces false, then true, and so
    // ends in kInit. Without a move inside, the position from before counts.
    struct Case {
        const char* name;
        bool downBefore;
        std::vector<bool> upInside;  // QEL_PRESSER_FOOT_IS_UP announced inside, in order
        CPresserFootIdDetection::State after;
    } cases[] = {
        {"up throughout", false, {}, CPresserFootIdDetection::kInit},
        {"lowered inside", false, {false}, CPresserFootIdDetection::kDriveStopped},
        {"lowered and raised inside", false, {false, true}, CPresserFootIdDetection::kInit},
        {"down before", true, {}, CPresserFootIdDetection::kDriveStopped},
        {"down before, raised inside", true, {true}, CPresserFootIdDetection::kInit},
    };
    // The test above finds kStartLMS after the same announcement of 372, so kLMS also holds while
    // that inner state is active.
    const struct {
        std::int32_t parameter;
        CPresserFootIdDetection::State state;
    } modes[] = {{372, CPresserFootIdDetection::kLMS}, {248, CPresserFootIdDetection::kKMT}};
    for (const auto& mode : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(mode.parameter) + " " + c.name);
            if (c.downBefore) announce(54, new PARI::CVariant(false));
            announce(mode.parameter, new PARI::CVariant(true));
            ASSERT_TRUE(in(mode.state));
            for (bool up : c.upInside) announce(54, new PARI::CVariant(up));
            EXPECT_TRUE(in(mode.state)) << "the foot changes no state here";
            announce(mode.parameter, new PARI::CVariant(false));
            EXPECT_TRUE(in(c.after));
            // The cases share one detection; raising the foot brings it back to kInit for the next
            // case.
            announce(54, new PARI::CVariant(true));
            ASSERT_TRUE(in(CPresserFootIdDetection::kInit));
        }
    }
}

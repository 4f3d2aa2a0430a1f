// The run control's sewing requests and the sensor test as the main statechart serves them,
// against a foot played by the test and a scripted drive: a regulated run under the system-mode
// lock with its answers by serial number, refused starts, a silent drive, and the sensor test of
// the service mode with its readings and its failure.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "SewingTesting.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "machine/ASL/CASL.h"
#include "machine/ASL/CMode.h"
#include "messaging/BusTesting.h"
#include "support/FileAccessTesting.h"
#include "support/XmlenvTesting.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

using namespace kmt_testing;
using namespace sewing_testing;
using ASL::CASL;

namespace {

// The run control as the stitch regulation meets it: it sends the requests and records the
// answers, the locks and the boxes, in order.
class RunControl : public ASLI::CMsgASLSew::CMsgASLSewSender,
                   public ASLI::CMsgASLSewResult::CMsgASLSewResultReceiver,
                   public MSGI::TMsgReceiver<MACI::CMsgMACLockSystemMode>,
                   public MSGI::TMsgReceiver<UICI::CMsgUICMessageBoxShow> {
public:
    // The serial number that send gives the request is handed back, so that a test can match it
    // with the number in the answer.
    std::uint32_t request(std::int32_t command) { return send(command); }
    void receive(const ASLI::CMsgASLSewResult& m) override
    {
        add("result " + std::to_string(m.getResult()) + " " + std::to_string(m.getId()));
    }
    void receive(const MACI::CMsgMACLockSystemMode& m) override { add(m.getLock() ? "lock" : "unlock"); }
    void receive(const UICI::CMsgUICMessageBoxShow& m) override { add("box " + std::to_string(m.getBoxType()) + " " + m.getText()); }
    std::vector<std::string> seen()
    {
        // Messages are recorded on the worker of the run control while the test reads on its own
        // thread. The copy made under the lock stays unchanged during a comparison.
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    // The expected text of an answer. A refused start also carries result 1 in these tests, so
    // only the number and the place in the list tell the answers apart.
    static std::string result(std::uint32_t id) { return "result 1 " + std::to_string(id); }

private:
    void add(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(text);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// On a system with the message bus, which the sensor test listens to.
class SewingRequestsTest : public KmtTestOn<bus_testing::BusTest> {
protected:
    void SetUp() override
    {
        KmtTestOn::SetUp();
        ums = std::make_unique<messaging_testing::Worker>(worker("UMS", 12));
        drive = &makeOn<ScriptedDrive>(*ums);
        usc = std::make_unique<messaging_testing::Worker>(worker("USC", 11));
        control = &makeOn<RunControl>(*usc);
        // The foot's answers by the first byte of the request; empty bytes mean that the foot
        // stays silent. The function is installed before the foot is attached below, so that the
        // very first request already meets it.
        left.setAnswer([this](const Bytes& request) -> Bytes {
            std::lock_guard lock(m_footMutex);
            if (holdPoll && !request.empty() && request[0] == 'J') return Bytes{};
            switch (request.empty() ? 0 : request[0]) {
            case '1': return Bytes{'s', 0, 0};
            case 'l':
                // The command is acknowledged whether or not the stored value changes. With
                // ledFollows off, the fault shows only when 'L' reads the old value back.
                led = ledFollows && request.size() > 1 ? request[1] : led;
                return Bytes{0x06};
            case 'L': return Bytes{'L', led};
            case 'Z': return Bytes{'Z', 0, 2, 0, 0};
            case 'C': return bytes("C06333355");
            case 'N': return bytes("N0314317100");
            case 'D': return bytes("D06122006");
            // footPresent silences only the requests that reach this branch; the letters handled
            // above are answered even without it.
            default: return footPresent ? applicationFoot(request) : Bytes{};
            }
        });
        // CMode comes first because CASL takes the pointer to it in its constructor.
        mode = &makeOn<ASL::CMode>(*asl, asl->thread);
        asl_ = &makeOn<CASL>(*asl, mode, asl->thread);
        const std::string shipped =
            testing_support::readFile(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "ASL" / "ASL_CAslConfigurations1.xml");
        // Configuration, foot, initialisation and mode start follow one another on the machine's
        // own thread. A failing ASSERT_EQ leaves only this lambda: attaching and initialising are
        // then skipped, while the failure is still reported.
        asl->run([&] {
            ASSERT_EQ(testing_support::fromXmlenvDocument(shipped, asl_->getFoot().configuration), 1);
            asl_->getFoot().attach(&left, nullptr);
            asl_->initialize(token());
            mode->start(token());
            asl_->calibrate();
        });
    }
    // Both partners are destroyed on the workers they were made on, and before the base takes down
    // what they run on.
    void TearDown() override
    {
        destroyOn(*usc, *control);
        destroyOn(*ums, *drive);
        KmtTestOn::TearDown();
    }
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)); }
    // The state is asked for on the statechart's thread, so it is read between two steps and not
    // in the middle of one. The run has to finish before the return, since it writes to a local
    // variable.
    bool in(CASL::State state)
    {
        bool is = false;
        asl->run([&] { is = asl_->isIn(state); });
        return is;
    }
    bool footReady()
    {
        return tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); });
    }
    // Until the drive, the run control and the foot have taken everything.
    void sync()
    {
        // Starting from SIZE_MAX, the first pass can't count as quiet. The loop ends after two
        // passes in a row that add no move, write or record: totals of 7, 9, 9, 9 end it at the
        // fourth pass. One quiet pass would not do, as a message may still be on its way between
        // the workers.
        std::size_t seen = SIZE_MAX;
        for (int quiet = 0; quiet < 2;) {
            ums->flush();
            usc->flush();
            settle();
            const std::size_t now = drive->moves().size() + left.writes().size() + control->seen().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }
    // The request is sent on the run control's worker, and sync lets its consequences arrive, so a
    // test may check state and records right after the call.
    std::uint32_t request(std::int32_t command)
    {
        std::uint32_t id = 0;
        usc->run([&] { id = control->request(command); });
        sync();
        return id;
    }
    std::vector<std::string> namedMoves()
    {
        // A text that starts with a space has an empty window name and is left out. Fast moves
        // start with the word "fast" and are therefore kept.
        std::vector<std::string> named;
        for (const std::string& move : drive->moves()) {
            if (move.find(' ') != 0) named.push_back(move);
        }
        return named;
    }

    std::unique_ptr<messaging_testing::Worker> ums;
    std::unique_ptr<messaging_testing::Worker> usc;
    ScriptedDrive* drive = nullptr;
    RunControl* control = nullptr;
    testing_support::StepOutcome outcome;
    ASL::CMode* mode = nullptr;
    CASL* asl_ = nullptr;
    // The foot's answers run on the link's threads: what they read is set under the mutex.
    std::mutex m_footMutex;
    std::uint8_t led = 0;
    bool ledFollows = true;
    bool footPresent = true;
    // The mode queries go unanswered until the test supplies the answer.
    bool holdPoll = false;
};

TEST_F(SewingRequestsTest, ARunIsSewnUnderTheLockAndEveryRequestIsAnsweredWithItsOwnNumber)
{
    ASSERT_TRUE(footReady());
    for (const auto& [command, byFootControl] : std::vector<std::pair<std::int32_t, bool>>{{1, true}, {2, false}}) {
        // The recorders keep everything since SetUp, so the second round compares only what was
        // added after these two counts.
        const std::size_t movesBefore = namedMoves().size();
        const std::size_t seenBefore = control->seen().size();
        const std::uint32_t start = request(command);
        EXPECT_TRUE(in(CASL::kRunning));
        // The init capture copies the value, because a structured binding can't be captured by
        // reference in C++17.
        asl->run([&, byFootControl = byFootControl] { EXPECT_EQ(asl_->getFoot().sensorData.getStartSewing(), byFootControl); });
        // The number of old moves is also the index of the first new one; this check guards that
        // access in the next line.
        ASSERT_GT(namedMoves().size(), movesBefore);
        EXPECT_EQ(namedMoves()[movesBefore], kStartStitch);
        EXPECT_NE(left.letters().find('1'), std::string::npos);

        // A second start is refused at once with its own number; the run goes on.
        const std::uint32_t second = request(command);
        EXPECT_TRUE(in(CASL::kRunning));

        const std::uint32_t stop = request(ASLI::CMsgASLSew::kStop);
        ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
        sync();
        const std::vector<std::string> seen = control->seen();
        // The refused second start is answered first, because the answer to the first start waits
        // for the end of its run. With the numbers 4, 5 and 6 for start, second start and stop,
        // the order is lock, 5, 4, 6, unlock.
        EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(seenBefore), seen.end()),
                  (std::vector<std::string>{"lock", RunControl::result(second), RunControl::result(start), RunControl::result(stop),
                                            "unlock"}));
        const std::vector<std::string> moves = namedMoves();
        // Counted from the end, the needle goes to the bottom stop and the drive is released after
        // it; one more named move follows the release.
        EXPECT_EQ(moves[moves.size() - 3], "USC_NeedleStopBottom 1 1 1 100");
        EXPECT_EQ(moves[moves.size() - 2], kRelease);
        // The log is not cleared between the rounds, so the count is 1 after command 1 and 2 after
        // command 2.
        EXPECT_EQ(count(TCSI::Level::Info, "Speed-control-device released: StopSewingWithKMT"), command == 1 ? 1U : 2U);
    }
}

TEST_F(SewingRequestsTest, AStartWithoutTheFootShowsTheCheckFootBoxAndAStopWithNothingToStopIsDoneAtOnce)
{
    {
        std::lock_guard lock(m_footMutex);
        footPresent = false;
    }
    // Both conditions have to hold in the same check: the state counts only once the log also
    // reports the foot as not available.
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsNotStarted) && count(TCSI::Level::Info, " KmtFootIsNotAvailable ") > 0; }));
    const std::uint32_t start = request(1);
    const std::uint32_t stop = request(0);
    // The start is answered before the box is shown, and no "lock" appears, since a refused start
    // doesn't take the system mode.
    EXPECT_EQ(control->seen(), (std::vector<std::string>{RunControl::result(start), "box 1 Please check the sensor foot.",
                                                         RunControl::result(stop)}));
    // Neither request moves the needle; the release is the one named move of the whole test.
    EXPECT_EQ(namedMoves(), std::vector<std::string>{kRelease});
}

TEST_F(SewingRequestsTest, ARunWhoseDriveNeverAnswersEndsByTimeOutAndUnlocks)
{
    ASSERT_TRUE(footReady());
    // Switched off before the start, so that no move of this run gets an answer.
    drive->autoAnswer = false;
    const std::uint32_t start = request(1);
    EXPECT_TRUE(in(CASL::kRunning));
    const std::uint32_t stop = request(0);
    // request has already let all messages pass, so it is the missing answer of the drive that
    // holds the state here.
    EXPECT_TRUE(in(CASL::kStopping));
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
    sync();
    // The time-out still answers both requests and gives the lock back, in the same order as a
    // normal end.
    EXPECT_EQ(control->seen(), (std::vector<std::string>{"lock", RunControl::result(start), RunControl::result(stop), "unlock"}));
    EXPECT_EQ(count(TCSI::Level::Error, "CSewWithKmt: the main drive did not answer, sewing run ended"), 1U);
}

TEST_F(SewingRequestsTest, TheSensorTestReadsTheSensorsUntilTheModeChangesAndAnLedThatStaysOffShowsTheCheckFootBox)
{
    ASSERT_TRUE(footReady());
    bus_testing::RecordingHandler& responses = handler("responses");
    responses.setAccepting(MSBI::kMsgSrcResponse, true);
    ASSERT_TRUE(responses.subscribe(5));
    asl->run([&] {
        asl_->start();
        asl_->testKmtSensor(token());
    });
    settle();
    EXPECT_TRUE(in(CASL::kTestingKMTSensorRunning));
    // The service command of the bus starts the test.
    const std::size_t from = left.letters().size();
    asl->run([&] { asl_->startKmtTest(); });
    // Two readings in a row show that the test goes on reading after the first one.
    ASSERT_TRUE(tickUntil([&] { return left.letters().find("ZZ", from) != std::string::npos; })) << left.letters();
    // The LED is switched, its state is read back, and only then comes the first reading.
    EXPECT_EQ(left.letters().substr(from, 3), "lLZ");
    EXPECT_EQ(left.writes()[from], (Bytes{'l', 1}));
    // The first reading is announced as zeros, after two responses "running".
    flushBus();
    EXPECT_EQ(journal.count(), 2U);

    asl->run([&] { asl_->prepareModeChange(token()); });
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
    // The search begins behind the opening "lLZ", so it finds a further LED command with its
    // read-back, sent when the test ends.
    EXPECT_NE(left.letters().find("lL", from + 3), std::string::npos);
    EXPECT_EQ(outcome.failed, 0);
    // The sensor test takes no lock and shows no box as long as the LED obeys.
    EXPECT_EQ(control->seen(), std::vector<std::string>{});

    // Again, with an LED that does not come on.
    {
        std::lock_guard lock(m_footMutex);
        ledFollows = false;
    }
    asl->run([&] { asl_->testKmtSensor(token()); });
    settle();
    asl->run([&] { asl_->startKmtTest(); });
    // No mode change is requested this time; the failed LED check itself leads back to idle.
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
    sync();
    EXPECT_EQ(control->seen(), std::vector<std::string>{"box 1 Please check the sensor foot."});
    EXPECT_EQ(count(TCSI::Level::Error, "cannot switch KMT-Foot-LED on"), 1U);
}

// A start that comes while a poll of the foot is out waits for the foot's answer: the
// application starts the run; a stop before the answer, or no answer, ends the wait with the
// start answered at once.
TEST_F(SewingRequestsTest, AStartDuringAPollWaitsForTheFootsAnswer)
{
    enum class End { applicationAnswers, stopComes, noAnswer };
    for (const End end : {End::applicationAnswers, End::stopComes, End::noAnswer}) {
        ASSERT_TRUE(footReady());
        {
            std::lock_guard lock(m_footMutex);
            holdPoll = true;
        }
        // The hold must be in place before this wait, so that the poll found here really stays
        // open when the start comes.
        ASSERT_TRUE(tickUntil([&] { return in(CASL::kCheckingAvailability); }));
        const std::size_t seenBefore = control->seen().size();
        const std::uint32_t start = request(1);
        EXPECT_TRUE(in(CASL::kKmtSewingRequested));
        // In two of the endings the start is answered without a run, hence without lock and
        // unlock. The third ending replaces this list below.
        std::vector<std::string> expected{RunControl::result(start)};
        if (end == End::stopComes) {
            // The stop is sent while the expected text is built, and its number goes into the list
            // behind that of the start.
            expected.push_back(RunControl::result(request(0)));
            EXPECT_TRUE(in(CASL::kCheckAvailability));
        }
        if (end == End::noAnswer) {
            // The log already holds such lines from earlier, so only a count above this one proves
            // that the foot is initialised again.
            const std::size_t initialisations = count(TCSI::Level::Info, "initializing");
            EXPECT_TRUE(tickUntil([&] { return count(TCSI::Level::Info, "initializing") > initialisations; }));
        }
        {
            std::lock_guard lock(m_footMutex);
            holdPoll = false;
        }
        // The held poll gets its late answer by hand. Without an answer the foot has been
        // initialised anew, so there is no open poll left to serve.
        if (end != End::noAnswer) left.supply(bytes("a"));
        sync();
        if (end == End::applicationAnswers) {
            EXPECT_TRUE(in(CASL::kRunning));
            const std::uint32_t stop = request(0);
            ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
            sync();
            expected = {"lock", RunControl::result(start), RunControl::result(stop), "unlock"};
        }
        const std::vector<std::string> seen = control->seen();
        EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(seenBefore), seen.end()), expected);
    }
}

}  // namespace

// The stitch regulation's main statechart against a foot played by the test on stepped time:
// finding the foot and publishing it, its service information, the polling, the absent foot,
// and the firmware-update mode with its message boxes, answered by a receiver of the test.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "machine/ASL/CASL.h"
#include "machine/ASL/CMode.h"
#include "machine/ASL/CUpdateTable.h"
#include "support/FileAccessTesting.h"
#include "support/XmlenvTesting.h"
#include "ui/UICI/CMsgUICMessageBoxResult.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

using namespace kmt_testing;
using ASL::CASL;

namespace {

std::string describe(const UICI::CMsgUICMessageBoxShow& m)
{
    return "box " + std::to_string(m.getBoxType()) + " " + m.getText();
}
std::string describe(const MACI::CMsgMACChangeSystemMode& m)
{
    return "change " + std::to_string(m.getRunMode()) + "," + std::to_string(m.getSubMode());
}
std::string describe(const MACI::CMsgMACLockSystemMode& m)
{
    return m.getLock() ? "lock" : "unlock";
}
std::string describe(const MACI::CMsgMACUnlockAndChangeToPreviousSystemMode&)
{
    return "unlock and previous";
}

// Every message of the classes, described in the order received; a shown box is answered
// with the answer set for it (none while it is negative).
class MessageLog : public MSGI::TMsgReceiver<UICI::CMsgUICMessageBoxShow>,
                   public MSGI::TMsgReceiver<MACI::CMsgMACChangeSystemMode>,
                   public MSGI::TMsgReceiver<MACI::CMsgMACLockSystemMode>,
                   public MSGI::TMsgReceiver<MACI::CMsgMACUnlockAndChangeToPreviousSystemMode>,
                   public UICI::CMsgUICMessageBoxResult::CMsgUICMessageBoxResultSender {
public:
    void receive(const UICI::CMsgUICMessageBoxShow& m) override
    {
        add(describe(m));
        if (boxAnswer >= 0) send(static_cast<std::int32_t>(m.getSession()), boxAnswer.load());
    }
    void receive(const MACI::CMsgMACChangeSystemMode& m) override { add(describe(m)); }
    void receive(const MACI::CMsgMACLockSystemMode& m) override { add(describe(m)); }
    void receive(const MACI::CMsgMACUnlockAndChangeToPreviousSystemMode& m) override { add(describe(m)); }
    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::atomic<std::int32_t> boxAnswer{-1};

private:
    void add(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(text);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// A foot that runs its application and answers every identification query.
Bytes serviceFoot(const Bytes& request)
{
    switch (request.empty() ? 0 : request[0]) {
    case 'C': return bytes("C06333355");
    case 'N': return bytes("N0314317100");
    case 'D': return bytes("D06122006");
    default: return applicationFoot(request);
    }
}

class MainStatechartTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        mode = &makeOn<ASL::CMode>(*asl, asl->thread);
        asl_ = &makeOn<CASL>(*asl, mode, asl->thread);
        ui = std::make_unique<messaging_testing::Worker>(worker("UI", 10));
        parameters = &makeOn<ParameterProbe>(*ui, std::vector<std::int32_t>{CASL::kPresserFootInstalled, 441, 447});
        log = &makeOn<MessageLog>(*ui);
        const std::string shipped =
            testing_support::readFile(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "ASL" / "ASL_CAslConfigurations1.xml");
        asl->run([&] {
            ASSERT_EQ(testing_support::fromXmlenvDocument(shipped, asl_->getFoot().configuration), 1);
            asl_->getFoot().attach(&left, nullptr);
            asl_->initialize(token());
            mode->start(token());
        });
        EXPECT_EQ(outcome.failed, 0);
    }
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)); }
    bool in(CASL::State state)
    {
        bool is = false;
        asl->run([&] { is = asl_->isIn(state); });
        return is;
    }
    void calibrate()
    {
        asl->run([&] { asl_->calibrate(); });
    }
    // Steps the ticks one by one, each once everything has settled.
    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            settle();
            step(1);
        }
        settle();
    }
    std::size_t countOf(const std::string& text, char letter)
    {
        std::size_t n = 0;
        for (char c : text) n += c == letter ? 1 : 0;
        return n;
    }
    // Whether the log shows these messages, once they have been delivered.
    bool logged(const std::vector<std::string>& expected)
    {
        return testing_support::eventually([&] {
            ui->flush();
            return log->seen() == expected;
        });
    }
    bool published(const std::vector<std::string>& expected)
    {
        return testing_support::eventually([&] {
            ui->flush();
            return parameters->of(CASL::kPresserFootInstalled) == expected;
        });
    }
    // The update table names newer firmware for the foot's revisions.
    void offerNewerFirmware()
    {
        asl->run([&] { asl_->getFoot().download.getUpdateTable().addVersion(new ASL::CKmtVersionElement("00.30", "00.27", "00.34")); });
    }

    testing_support::StepOutcome outcome;
    ASL::CMode* mode = nullptr;
    CASL* asl_ = nullptr;
    std::unique_ptr<messaging_testing::Worker> ui;
    ParameterProbe* parameters = nullptr;
    MessageLog* log = nullptr;
};

TEST_F(MainStatechartTest, TheFoundFootIsInitialisedAtOnceReadOutPublishedOnceAndPolledEvery200Ms)
{
    left.setAnswer(serviceFoot);
    EXPECT_TRUE(in(CASL::kWaitStart));
    calibrate();
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); })) << testing::PrintToString(traced(4));
    EXPECT_EQ(count(4, "CASL is working"), 1U);
    // The first mode answer starts the initialisation, then the service information follows.
    EXPECT_EQ(left.letters().substr(0, 4), "JEBH");
    EXPECT_NE(left.letters().find("BEHCND"), std::string::npos) << left.letters();
    EXPECT_EQ(left.baudrate, 19200);
    EXPECT_TRUE(published({"true"}));
    EXPECT_EQ(parameters->of(441).back(), "0314317100 / ");
    EXPECT_EQ(parameters->of(447).back(), "0.90 / ");
    const MMU::CRcPtrConst<ASLI::CMsgASLRange> range = ASLI::CMsgASLRange::getLastMessage();
    ASSERT_FALSE(range.isNull());
    EXPECT_EQ(range->getStitchLengthMin(), 1000U);
    EXPECT_EQ(range->getStitchLengthMax(), 4000U);
    EXPECT_FLOAT_EQ(range->getStitchLengthResolution(), 0.9F);

    const std::size_t before = countOf(left.letters(), 'J');
    run(200);
    EXPECT_NEAR(static_cast<double>(countOf(left.letters(), 'J') - before), 10.0, 1.0);
    EXPECT_TRUE(published({"true"}));
    EXPECT_TRUE(logged({})) << testing::PrintToString(log->seen());
}

// The foot of serviceFoot with the Y resolution it reports as its four bytes.
std::function<Bytes(const Bytes&)> footWithResolutionY(Bytes y)
{
    return [y](const Bytes& request) {
        if (!request.empty() && request[0] == 'Y') {
            Bytes answer{'Y'};
            answer.insert(answer.end(), y.begin(), y.end());
            return answer;
        }
        return serviceFoot(request);
    };
}

// The resolutions of the ranges the stitch regulator announced.
class AslRangeLog : public MSGI::TMsgReceiver<ASLI::CMsgASLRange> {
public:
    void receive(const ASLI::CMsgASLRange& m) override
    {
        std::lock_guard lock(m_mutex);
        m_resolutions.push_back(m.getStitchLengthResolution());
    }
    std::vector<float> resolutions()
    {
        std::lock_guard lock(m_mutex);
        return m_resolutions;
    }

private:
    std::mutex m_mutex;
    std::vector<float> m_resolutions;
};

class RangeResolutionTest : public MainStatechartTest {
protected:
    // The resolution of the first range announced by a foot that reports these four bytes
    // as its Y resolution.
    float resolutionOfRangeWith(Bytes y)
    {
        auto& ranges = makeOn<AslRangeLog>(*ui);
        left.setAnswer(footWithResolutionY(y));
        calibrate();
        EXPECT_TRUE(tickUntil([&] { return !ranges.resolutions().empty(); }));
        const std::vector<float> seen = ranges.resolutions();
        return seen.empty() ? -1.0F : seen.front();
    }
};

TEST_F(RangeResolutionTest, AFootWithoutYResolutionGetsTheDefaultResolutionInTheRange)
{
    EXPECT_FLOAT_EQ(resolutionOfRangeWith({0x00, 0x00, 0x00, 0x00}), 0.9F);
}

TEST_F(RangeResolutionTest, AFootWithAYResolutionGetsItsOwnInTheRange)
{
    EXPECT_FLOAT_EQ(resolutionOfRangeWith({0x3F, 0x40, 0x00, 0x00}), 0.75F);
}

TEST_F(MainStatechartTest, WithoutTheFootsUartTheStitchRegulationCannotWork)
{
    asl->run([&] { EXPECT_FALSE(asl_->createUartDevice()); });
}

TEST_F(MainStatechartTest, AnAbsentFootIsPublishedOnceAndPolledAbout2SecondsApartAndRequestsShowTheCheckFootBox)
{
    left.setAnswer([](const Bytes&) { return Bytes{}; });
    calibrate();
    ASSERT_TRUE(tickUntil([&] { return !parameters->of(CASL::kPresserFootInstalled).empty(); }));
    const int first = ticksUntil([&] { return count(4, "initializing") >= 2; });
    const int cycle = ticksUntil([&] { return count(4, "initializing") >= 3; });
    EXPECT_GE(first, 0);
    EXPECT_GE(cycle, 150);
    EXPECT_LE(cycle, 300);
    EXPECT_TRUE(published({"false"}));

    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsNotStarted); }));
    asl->run([&] { asl_->testKmtSensor(token()); });
    settle();
    EXPECT_TRUE(logged({"box 1 Please check the sensor foot."})) << testing::PrintToString(log->seen());
    EXPECT_EQ(count(2, "Display Message CheckFoot"), 1U);
}

TEST_F(MainStatechartTest, AFailedUpdateShowsItsBoxAndAfterTheAnswer0TheNextNecessaryDownloadAsksToRemoveTheFoot)
{
    left.setAnswer(serviceFoot);
    offerNewerFirmware();
    asl->run([&] {
        asl_->setRunMode(6);
        asl_->setKmtSewingMode(true);
    });
    calibrate();
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kState188); }));
    EXPECT_TRUE(published({"true"}));

    // Started in the regulation sub-mode: the update sub-mode is asked for.
    asl->run([&] { asl_->start(); });
    settle();
    EXPECT_TRUE(in(CASL::kState187));
    EXPECT_TRUE(logged({"change 6,104"})) << testing::PrintToString(log->seen());
    // Refused while the machine still changes its mode: asked again once it reports the mode.
    ui->run([] { MACI::CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetSender().send(6, 104); });
    settle();
    ui->run([] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(6, 6); });
    settle();
    EXPECT_TRUE(logged({"change 6,104", "change 6,104"})) << testing::PrintToString(log->seen());

    // In the update sub-mode: locked, then the initialisation and the download run; without a
    // firmware file the download fails.
    log->boxAnswer = 0;
    asl->run([&] { asl_->setAutoUpdateSubMode(true); });
    ui->run([] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(6, 104); });
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kStartMode2); })) << testing::PrintToString(log->seen());
    EXPECT_TRUE(logged({"change 6,104", "change 6,104", "lock", "box 3 The firmware update of the sensor foot failed.", "unlock and previous"}))
        << testing::PrintToString(log->seen());
    asl->run([&] {
        EXPECT_FALSE(asl_->isUpdateAllowed());
        EXPECT_FALSE(asl_->isSystemModeLocked());
    });

    // Back in the previous mode the foot is polled again; newer firmware is named again.
    offerNewerFirmware();
    asl->run([&] { asl_->setAutoUpdateSubMode(false); });
    ui->run([] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(6, 6); });
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kCheckAction); })) << testing::PrintToString(log->seen());
    EXPECT_TRUE(testing_support::eventually([&] {
        ui->flush();
        return !log->seen().empty() && log->seen().back() == "box 1 Please remove the sensor foot.";
    })) << testing::PrintToString(log->seen());
    EXPECT_EQ(count(2, "Display Message MsgRemoveFoot"), 1U);
}

// The manager's steps: stop waits for the next calibration, which finds the foot again;
// prepareTerminate releases the link and ends the polling.
TEST_F(MainStatechartTest, StopWaitsForTheNextCalibrationAndPrepareTerminateEndsThePolling)
{
    left.setAnswer(serviceFoot);
    calibrate();
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
    asl->run([&] { asl_->stop(); });
    settle();
    EXPECT_TRUE(in(CASL::kWaitStart));
    calibrate();
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
    EXPECT_EQ(count(4, "CASL is working"), 2U);

    asl->run([&] { asl_->prepareTerminate(token()); });
    settle();
    EXPECT_TRUE(in(CASL::kTerminationPrepared));
    const std::size_t polls = countOf(left.letters(), 'J');
    run(100);
    EXPECT_EQ(countOf(left.letters(), 'J'), polls);
    EXPECT_EQ(outcome.failed, 0);
}

// A poll that finds the foot in its bootloader, or gets no answer, initialises the foot again.
TEST_F(MainStatechartTest, APollThatFindsTheBootloaderOrNoAnswerInitialisesTheFootAgain)
{
    // The next mode query gets the bootloader's answer; all of them get none while it is empty.
    std::mutex mutex;
    std::optional<Bytes> pollAnswer;
    left.setAnswer([&](const Bytes& request) {
        std::lock_guard lock(mutex);
        if (request.empty() || request[0] != 'J' || !pollAnswer) return serviceFoot(request);
        const Bytes answer = *pollAnswer;
        if (!answer.empty()) pollAnswer.reset();
        return answer;
    });
    calibrate();
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
    for (const Bytes& answer : {bytes("p"), Bytes{}}) {
        const std::size_t before = count(4, "initializing");
        {
            std::lock_guard lock(mutex);
            pollAnswer = answer;
        }
        EXPECT_TRUE(tickUntil([&] { return count(4, "initializing") > before; })) << testing::PrintToString(answer);
        {
            std::lock_guard lock(mutex);
            pollAnswer.reset();
        }
        ASSERT_TRUE(tickUntil([&] { return in(CASL::kApplicationIsStartedIdle); }));
    }
}

// When the update mode asks for the update sub-mode: in the service run at the answer to its
// first poll, in the regulation sub-mode started before it at once, in the regulation sub-mode
// not started never.
struct UpdateStart {
    const char* name;
    std::int32_t runMode;
    bool serviceMode;
    bool startedBefore;
    bool asks;
};

class UpdateSubModeTest : public MainStatechartTest, public testing::WithParamInterface<UpdateStart> {};

TEST_P(UpdateSubModeTest, TheUpdateModeAsksForTheUpdateSubModeOnlyOnceTheRunHasStarted)
{
    const UpdateStart& start = GetParam();
    left.setAnswer(serviceFoot);
    offerNewerFirmware();
    asl->run([&] {
        asl_->setRunMode(start.runMode);
        asl_->setServiceMode(start.serviceMode);
        asl_->setKmtSewingMode(!start.serviceMode);
        if (start.startedBefore) asl_->start();
    });
    calibrate();
    ASSERT_TRUE(tickUntil([&] { return in(CASL::kState188) || in(CASL::kState187); }));
    // Three polls of the update mode.
    run(300);
    EXPECT_TRUE(in(start.asks ? CASL::kState187 : CASL::kState188));
    const std::vector<std::string> asked{"change " + std::to_string(start.runMode) + ",104"};
    EXPECT_TRUE(logged(start.asks ? asked : std::vector<std::string>{})) << testing::PrintToString(log->seen());
}

INSTANTIATE_TEST_SUITE_P(Starts, UpdateSubModeTest,
                         testing::Values(UpdateStart{"ServiceRunPolled", CASL::kServiceRunMode, true, false, true},
                                         UpdateStart{"RegulationStartedBefore", 6, false, true, true},
                                         UpdateStart{"RegulationNotStarted", 6, false, false, false}),
                         [](const testing::TestParamInfo<UpdateStart>& info) { return std::string(info.param.name); });

}  // namespace

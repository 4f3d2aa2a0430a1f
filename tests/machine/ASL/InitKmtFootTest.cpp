// The sensor foot's initialisation, against a foot played by the test and against the
// emulated foot of the shipped machine.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "emulator/EmulatorTesting.h"

using namespace kmt_testing;
using ASL::CInitKmtFoot;

namespace {

// Drives the initialisation of a sensor foot through the command runner and checks it by the
// client's report, the first letters of the requests written and the state left behind. One
// fixture answers the requests from a script in the test, so single replies can be wrong or
// missing. The other runs the link against the emulated machine's UART, with a recorder in
// between. Time moves in ticks stepped by the test, so a silent foot times out only as the test
// steps on. The link's state is read on the ASL worker, where the link lives.
class InitKmtFootTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        // kmt, set and foot all name this one object, since KmtCommandSet is an alias of KmtLink
        // and KmtLink derives from the foot.
        kmt = &link();
        set = &commands(*kmt);
        foot = kmt;
        ui = std::make_unique<messaging_testing::Worker>(worker("UI", 10));
        parameters = &makeOn<ParameterProbe>(*ui, std::vector<std::int32_t>{441, 442, 443, 444, 445, 446, 447, 448});
    }
    // Runs the initialisation until its client hears of it.
    std::string initialise()
    {
        // The count is taken before the command is queued, so a report left from an earlier run
        // cannot end the wait.
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(&foot->init, &client);
        EXPECT_TRUE(tickUntil([&] { return client.reports().size() > before; }));
        return client.last();
    }
    bool resolutionReadFailed()
    {
        // The flag is fetched on the ASL worker, which also runs the statechart, and handed back
        // through the captured local.
        bool failed = false;
        asl->run([&] { failed = foot->init.isResolutionReadFailed(); });
        return failed;
    }
    // A foot that answers as an application foot, except where the override gives an answer.
    void answer(std::function<std::optional<Bytes>(const Bytes&)> override)
    {
        // The override is captured by value because the UART keeps this function after answer
        // returns. An empty Bytes counts as an answer and means silence, while nullopt falls
        // through to applicationFoot.
        left.setAnswer([override](const Bytes& request) {
            if (std::optional<Bytes> own = override(request)) return *own;
            return applicationFoot(request);
        });
    }

    KmtLink* kmt = nullptr;
    KmtCommandSet* set = nullptr;
    KmtLink* foot = nullptr;
    std::unique_ptr<messaging_testing::Worker> ui;
    ParameterProbe* parameters = nullptr;
};

TEST_F(InitKmtFootTest, AFootThatRunsItsApplicationGetsItsVersionsAndResolutionsRead)
{
    left.setAnswer(applicationFoot);
    EXPECT_EQ(initialise(), "started");
    EXPECT_EQ(left.letters(), "EBHJKKKYYY");
    EXPECT_FALSE(resolutionReadFailed());
    asl->run([&] {
        EXPECT_EQ(set->versions.getApplicationVersion(0), "0033");
        // The scripted reply carries the float with its high byte first: 3F 66 66 66 has exponent
        // 126 and fraction 0.8, so 1.8 * 0.5 = 0.9.
        EXPECT_FLOAT_EQ(set->versions.getResolutionY(0), 0.9F);
        EXPECT_TRUE(foot->init.isIn(CInitKmtFoot::kIdle));
    });
}

TEST_F(InitKmtFootTest, ATimeOutOfTheResolutionClearsEveryVersionAndAFailureMarksTheRead)
{
    answer([](const Bytes& request) -> std::optional<Bytes> {
        // No bytes are supplied, so the pending read stays open until the stepped ticks run its
        // time-out down.
        if (request[0] == 'Y') return Bytes{};
        return std::nullopt;
    });
    EXPECT_EQ(initialise(), "failed");
    // A time-out fails the run without setting this flag; the second half of the test shows what
    // sets it.
    EXPECT_FALSE(resolutionReadFailed());
    EXPECT_EQ(left.letters(), "EBHJKKKYYY");
    // The announcements pass from the ASL thread to the UI worker, so the first is drained before
    // the second.
    settle();
    ui->flush();
    for (std::int32_t id = 441; id <= 448; ++id) {
        const std::vector<std::string> texts = parameters->of(id);
        // Two texts are required so that the cleared one follows an earlier announcement; the
        // assertion also keeps back() off an empty vector.
        ASSERT_GE(texts.size(), 2u) << id;
        EXPECT_EQ(texts.back(), " / ") << id;
    }
    // Answers that never settle make the read fail.
    std::uint8_t value = 0;
    answer([&value](const Bytes& request) -> std::optional<Bytes> {
        // The last byte grows with each request, giving 3F 80 00 01, then 3F 80 00 02 and so on,
        // so successive replies differ by one float step just above 1.0.
        if (request[0] == 'Y') return Bytes{'Y', 0x3F, 0x80, 0x00, ++value};
        return std::nullopt;
    });
    EXPECT_EQ(initialise(), "failed");
    EXPECT_TRUE(resolutionReadFailed());
    asl->run([&] { EXPECT_TRUE(foot->init.isIn(CInitKmtFoot::kSendingCommandFailed)); });
}

TEST_F(InitKmtFootTest, ALateAnswerAfterAReportedFailureStartsNothing)
{
    // A foot in its bootloader whose second application-version answer is wrong: the start of
    // its application is queued behind that request and answers after the failure.
    int versions = 0;
    answer([&versions](const Bytes& request) -> std::optional<Bytes> {
        if (request[0] == 'J') return bytes("p");
        // The counter advances on E requests only, because the letter is tested first. The first E
        // gets E0033 from applicationFoot, and the three that follow get X0033, whose letter does
        // not match the request.
        if (request[0] == 'E' && ++versions > 1) return bytes("X0033");
        return std::nullopt;
    });
    EXPECT_EQ(initialise(), "failed");
    settle();
    EXPECT_EQ(left.letters(), "EBHJEEEZ");
    // Comparing the whole list also proves that the late answer to Z added no second report.
    EXPECT_EQ(client.reports(), std::vector<std::string>{"failed"});
    EXPECT_EQ(count(TCSI::Level::Info, "CInitKmtFoot: report without a run dropped"), 1u) << testing::PrintToString(traced(TCSI::Level::Info));
    asl->run([&] { EXPECT_TRUE(foot->init.isIn(CInitKmtFoot::kInitKmtFootIdle)); });
}

TEST_F(InitKmtFootTest, NewerFirmwareInTheUpdateTableAsksForADownload)
{
    left.setAnswer(applicationFoot);
    // The first two versions match the foot's H0030 and B0027, and 00.34 is above its E0033, so
    // the run ends with a download request after EBH, before the mode query J.
    asl->run([&] { foot->download.getUpdateTable().addVersion(new ASL::CKmtVersionElement("00.30", "00.27", "00.34")); });
    EXPECT_EQ(initialise(), "download");
    EXPECT_EQ(left.letters(), "EBH");
    asl->run([&] { EXPECT_EQ(foot->download.getUpdateTable().getFileName(), "KMTApplication0034.hex"); });
}

TEST_F(InitKmtFootTest, PrepareTerminateEndsARunAndThenTheStatechart)
{
    answer([](const Bytes& request) -> std::optional<Bytes> {
        // Silence on B holds the run in that state, as no tick is stepped here to let the read
        // time out.
        if (request[0] == 'B') return Bytes{};
        return std::nullopt;
    });
    kmt->runner1.addCommand(&foot->init, &client);
    // The two writes are E and the unanswered B.
    ASSERT_TRUE(left.waitForWrites(2));
    settle();
    testing_support::StepOutcome outcome;
    asl->run([&] {
        EXPECT_TRUE(foot->init.isIn(CInitKmtFoot::kGettingBootloaderVersion));
        foot->init.doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
    });
    settle();
    asl->run([&] {
        EXPECT_TRUE(foot->init.isIn(CInitKmtFoot::kIdle));
        // The first call only ended the run and went back to idle; this second one, made from
        // idle, terminates the statechart. Both tokens report to the same outcome, hence the two
        // done steps expected below.
        foot->init.doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
    });
    settle();
    asl->run([&] { EXPECT_TRUE(foot->init.isIn(CInitKmtFoot::kTerminationPrepared)); });
    EXPECT_EQ(outcome.done, 2);
}

// A UART that passes everything on to another and keeps the requests written to it.
class RecordingUart : public IOPI::IUartDevice, public IOPI::IStreamWriter {
public:
    explicit RecordingUart(IOPI::IUartDevice& inner) : m_inner(inner) {}
    std::int32_t getRangeMax() override { return m_inner.getRangeMax(); }
    std::int32_t getRangeMin() override { return m_inner.getRangeMin(); }
    // Reads go straight to the inner device; only the writer is replaced, so requests pass through
    // write below.
    IOPI::IStreamReader* getStreamReader() override { return m_inner.getStreamReader(); }
    IOPI::IStreamWriter* getStreamWriter() override { return this; }
    bool setCallback(IOPI::IUartDeviceCB* callback) override { return m_inner.setCallback(callback); }
    bool setSettings(const CUartSettings* settings) override { return m_inner.setSettings(settings); }
    bool disable() override { return m_inner.disable(); }
    bool enable() override { return m_inner.enable(); }
    bool startup() override { return m_inner.startup(); }
    std::int32_t getStatus() override { return 0; }
    bool isReady() override { return m_inner.getStreamWriter()->isReady(); }
    std::int32_t read(std::uint8_t*, std::int32_t) override { return 0; }
    std::int32_t write(const std::uint8_t* data, std::int32_t length) override
    {
        {
            // The lock covers just the recording and is released before the inner write, so
            // letters() need not wait for the device.
            std::lock_guard lock(m_mutex);
            m_letters += length > 0 ? static_cast<char>(data[0]) : '?';
        }
        return m_inner.getStreamWriter()->write(data, length);
    }
    std::string letters()
    {
        std::lock_guard lock(m_mutex);
        return m_letters;
    }

private:
    IOPI::IUartDevice& m_inner;
    std::mutex m_mutex;
    std::string m_letters;
};

// The shipped emulated machine, with the link over its "uartKmt".
class EmulatedFootTest : public emulator_testing::PointsTest {
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        TCSI::CObservablesAdmin::create();
        ASL::traceChannel().setLevel(TCSI::Level::Info);
        ASL::CGetMode::resetClassCounters();
        std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(load(text)) << testing::PrintToString(traced());
        // The device exists only once the machine is loaded, so the recorder is made after load.
        uart = std::make_unique<RecordingUart>(as<IOPI::IUartDevice>("uartKmt"));
        asl = std::make_unique<messaging_testing::Worker>(worker("ASL", 9));
        kmt = &makeOn<KmtLink>(*asl, asl->thread, static_cast<IOPI::IUartDevice*>(uart.get()),
                               static_cast<IOPI::IUartDevice*>(nullptr));
        cmds = kmt;
        foot = kmt;
    }
    void TearDown() override
    {
        // The link goes before the emulated machine that holds its UART.
        destroyOn(*asl, *kmt);
        PointsTest::TearDown();
        TCSI::CObservablesAdmin::destroy();
        ASL::traceChannel().resetLevel();
    }
    std::string initialise()
    {
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(&foot->init, &client);
        EXPECT_TRUE(testing_support::eventually([&] {
            // The report is checked before each step, so no tick is spent once it has arrived.
            asl->flush();
            if (client.reports().size() > before) return true;
            step(1);
            return false;
        }));
        return client.last();
    }

    std::unique_ptr<RecordingUart> uart;
    std::unique_ptr<messaging_testing::Worker> asl;
    KmtLink* kmt = nullptr;
    KmtCommandSet* cmds = nullptr;
    KmtLink* foot = nullptr;
    FootClient client;
};

TEST_F(EmulatedFootTest, TheEmulatedFootIsStartedFromItsBootloaderAndMeasured)
{
    EXPECT_EQ(initialise(), "started");
    // After J finds the bootloader, E is asked again, Z starts the application and a second J
    // confirms it before the K and Y reads.
    EXPECT_EQ(uart->letters(), "EBHJEZJKKKYYY");
    asl->run([&] {
        EXPECT_EQ(cmds->versions.getBootloaderVersion(0), "0027");
        EXPECT_EQ(cmds->versions.getApplicationVersion(0), "0033");
        EXPECT_EQ(cmds->versions.getHardwareRevision(0), "0030");
        EXPECT_FLOAT_EQ(cmds->versions.getResolutionX(0), 0.9F);
        EXPECT_FLOAT_EQ(cmds->versions.getResolutionY(0), 0.9F);
    });
    // Now it runs its application: no start any more.
    EXPECT_EQ(initialise(), "started");
    // The recorder keeps its letters between runs, so the second run is appended; it lacks the E,
    // Z and J of the start.
    EXPECT_EQ(uart->letters(), "EBHJEZJKKKYYY" "EBHJKKKYYY");
}

TEST_F(EmulatedFootTest, AnUnpluggedFootFailsAndLeavesNoVersions)
{
    set("SensorFootConnectedInput", 0);
    EXPECT_EQ(initialise(), "failed");
    // The first query is sent three times without an answer, and the run fails before it asks for
    // B.
    EXPECT_EQ(uart->letters(), "EEE");
    asl->run([&] { EXPECT_EQ(cmds->versions.getApplicationVersion(0), ""); });
}

}  // namespace

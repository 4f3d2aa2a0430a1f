// The UART, stream and IIC script commands in scripts, against an emulated loop-back UART
// whose line the test writes, and the EEPROM file behind "IO_IicDevice".
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "commands/CommandTesting.h"
#include "commands/CMDI/CVariableObserver.h"
#include "emulator/PFE/CSimIIcDevice.h"
#include "emulator/PFE/CUartOutputPoint.h"
#include "io/IOPI/CCmdIOPUartReadAndAnalyseThreadTension.h"
#include "io/IOPI/IIicDevice.h"
#include "io/IOPI/IStreamerClientCB.h"
#include "io/IOPI/TraceChannel.h"
#include "io/IOPI/UartCommands.h"
#include "io/IOPMgr/CIOPointMGR.h"

using namespace command_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// The emulated UART of the tests: echoes each write (or answers 'C', or nothing), and hands
// over the next piece of its line at each read that has to wait for bytes (an empty piece:
// it stays silent that time).
class LoopbackUart : public PFE::CUartOutputPoint {
public:
    enum class EAnswer { Echo, Other, Silent };

    EAnswer answer = EAnswer::Echo;
    // One entry is handed over for each read that has to wait, so how the text is split decides
    // which read gets which bytes.
    std::deque<std::string> line;
    std::string written;

protected:
    // The bytes are recorded in every mode, before any answer, so a test can check what was sent
    // even when the line stays silent.
    void onWritten(std::int32_t length) override
    {
        const Bytes command = fetchCommand(length);
        written.append(command.begin(), command.end());
        if (answer == EAnswer::Echo) reader().supply(command);
        if (answer == EAnswer::Other) reader().supply(Bytes{'C'});
    }
    void onRead(std::int32_t answerOfRead) override
    {
        // An answer of 0 or more means that the read was met from bytes already there. A piece is
        // used up just when the read has to wait.
        if (answerOfRead >= 0 || line.empty()) return;
        const Bytes bytes(line.front().begin(), line.front().end());
        // The piece is copied and removed before it is supplied, so a read started from within
        // supply would find the next piece and not the same one again.
        line.pop_front();
        reader().supply(bytes);
    }
};

// An IIC device that keeps the completion of a read for the test to give.
class HeldIicDevice : public IOPI::IIicDevice {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    std::uint32_t getSize() override { return 16; }
    using IIicDevice::read;
    using IIicDevice::write;
    // Leaves the buffer as it is and reports nothing: the command stays open until the test calls
    // the client kept here.
    void read(std::uint32_t, std::uint8_t*, std::uint32_t, IOPI::IStreamerClientCB* c) override { client = c; }
    void write(std::uint32_t, const std::uint8_t*, std::uint32_t, IOPI::IStreamerClientCB* c) override { client = c; }
    IOPI::IStreamerClientCB* client = nullptr;
};

// Records every change of the session's variables from its run on.
class CCmdTSTWatchVariables : public CMDI::TCmd<CCmdTSTWatchVariables>, public CMDI::CVariableObserver {
    QEL_COMMAND(CCmdTSTWatchVariables);
    void serialize(SERI::ISerContext&) override {}
    // The observation goes on after the command has reported its success, so this command has to
    // stand before the one to be watched in the script.
    void execute() override
    {
        observe(getSession()->getVariableContext(true));
        notifySuccessful();
    }
    void onVariableChanged(const std::string& name, double value) override { changes().push_back({name, value}); }

    struct Change {
        std::string name;
        double value;
    };
    // One list for the whole process, because the script creates the command object and the test
    // has no pointer to it. SetUp empties it, or the changes of an earlier test would show up in
    // the next.
    static std::vector<Change>& changes()
    {
        static std::vector<Change> all;
        return all;
    }
    // The values the variable took, in order.
    static std::vector<double> of(const std::string& name)
    {
        std::vector<double> values;
        for (const Change& c : changes()) {
            if (c.name == name) values.push_back(c.value);
        }
        return values;
    }
};

// Puts the device name in front of the attributes in more, which the caller has already built.
std::string uartCommand(const std::string& type, const std::string& uart, const std::string& more)
{
    return element(type, attribute("UartDeviceName", text(uart)) + more);
}
std::string readNumber(const std::string& uart = "uartLoop")
{
    return uartCommand("CCmdIOPUartReadNumericValue", uart, attribute("VariableName", text("v")));
}
// A window is given by its start and its size in the command's own scale, not by sample numbers.
// In a frame of 3 values, 210 is the first sample, 213 the second and 215 the third, so 210 with
// size 5 takes in all three.
std::string threadTension(std::int32_t window1, std::int32_t size1, std::int32_t window2, std::int32_t size2,
                          std::int32_t frameSize)
{
    const auto number = [](std::int32_t n) { return std::to_string(n); };
    return uartCommand("CCmdIOPUartReadAndAnalyseThreadTension", "uartLoop",
                       attribute("Window1", number(window1)) + attribute("Window1Size", number(size1)) +
                           attribute("Window1Variable", text("mean1")) + attribute("Window2", number(window2)) +
                           attribute("Window2Size", number(size2)) + attribute("Window2Variable", text("mean2")) +
                           attribute("ActualValueTraceVariable", text("actual")) +
                           attribute("Window1TraceVariable", text("trace1")) +
                           attribute("Window2TraceVariable", text("trace2")) + attribute("FrameSize", number(frameSize)));
}
std::string testUart(const std::string& name, std::int32_t timeoutMs)
{
    return element("CCmdIOPTestUART", attribute("Name", text(name)) + attribute("TimeoutMs", std::to_string(timeoutMs)));
}
std::string iicWrite(const std::string& device, std::uint32_t address, const std::string& data)
{
    return element("CCmdIOPIicDeviceWrite", attribute("IicDeviceName", text(device)) +
                                                attribute("StartAddress", std::to_string(address)) +
                                                attribute("AsciiData", text(data)));
}
std::string iicRead(const std::string& device, std::uint32_t address)
{
    return element("CCmdIOPIicDeviceRead",
                   attribute("IicDeviceName", text(device)) + attribute("StartAddress", std::to_string(address)));
}

class UartCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Makes the test's own command known by name, so that a script can contain it.
        CCmdTSTWatchVariables::registerClass();
        CCmdTSTWatchVariables::changes().clear();
        IOPMgr::CIOPointMGR::create();
        // The manager gets the addresses of fixture members. They outlive it, as TearDown destroys
        // the manager and the members go afterwards.
        IOPMgr::CIOPointMGR::getInstance()->registerIOPoint("uartLoop", &uart);
        IOPMgr::CIOPointMGR::getInstance()->registerIOPoint(PFE::CSimIIcDevice::kPointId, &eeprom);
        IOPMgr::CIOPointMGR::getInstance()->registerIOPoint("iicHeld", &held);
        // The levels are raised so that the Info lines the tests compare are recorded; TearDown
        // sets them back for the tests that follow.
        IOPI::uartCommandChannel().setLevel(TCSI::Level::Info);
        IOPI::threadTensionChannel().setLevel(TCSI::Level::Info);
    }
    void TearDown() override
    {
        IOPI::uartCommandChannel().resetLevel();
        IOPI::threadTensionChannel().resetLevel();
        CommandTest::TearDown();
        IOPMgr::CIOPointMGR::destroy();
    }
    // Runs the script (its executer kept); what the client heard.
    std::string outcome(const std::string& text, int maxTicks = 200)
    {
        RecordingClient client;
        executer = runKept(text, client, maxTicks);
        return client.heard();
    }
    // The channel is named after one command but shared: the lines of the write, stream and IIC
    // commands arrive on it too.
    std::vector<std::string> uartLines() { return lines.texts("CCmdIOPUartReadNumericValue"); }
    std::vector<std::string> tensionLines() { return lines.texts("CCmdIOPUartReadAndAnalyseThreadTension"); }

    LoopbackUart uart;
    PFE::CSimIIcDevice eeprom;
    HeldIicDevice held;
    CMDI::CCmdExecuter* executer = nullptr;
};

}  // namespace

// A valid line is a sign, five digits, a point, one digit, a blank, the unit g, and CR LF. Bad
// bytes are counted up to a limit of ten, and a line that breaks the format takes the line after
// it along where the unit is wrong.
TEST_F(UartCommandsTest, ANumericReadingIsOneValidLineAfterNoiseBadBytesAndWrongUnits)
{
    const std::string ten(10, 'x');
    // An empty traced list means that the lines are not compared as a whole; those cases check
    // their number and single lines further down.
    const struct {
        const char* what;
        std::string line;
        const char* heard;
        double value;
        std::vector<std::string> traced;
    } cases[] = {
        {"a reading", "+00012.5 g\r\n", "S", 12.5, {"CCmdIOPUartReadNumericValue: 12.500000"}},
        {"a negative reading", "-01000.0 g\r\n", "S", -1000.0, {"CCmdIOPUartReadNumericValue: -1000.000000"}},
        {"noise before the line", "x+00012.5 g\r\n", "S", 12.5,
         {"Invalid char received: 0x78", "CCmdIOPUartReadNumericValue: 12.500000"}},
        {"another unit drops its line and the next", "+00012.5 k\r\n+00001.0 g\r\n+00002.0 g\r\n", "S", 2.0,
         {"Invalid char received: 0x6b", "CCmdIOPUartReadNumericValue: framing error",
          "CCmdIOPUartReadNumericValue: 2.000000"}},
        {"a line too long", "+000012.5 g\r\n\n+00003.0 g\r\n", "S", 3.0,
         {"CCmdIOPUartReadNumericValue: framing error", "CCmdIOPUartReadNumericValue: 3.000000"}},
        {"nine bad bytes are still read past", std::string(9, '\x05') + "+00004.0 g\r\n", "S", 4.0, {}},
        {"the tenth bad byte aborts", ten + "+00012.5 g\r\n", "F", std::nan(""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        // The whole text is one piece, so the first read that waits gets all of it.
        uart.line = {c.line};
        EXPECT_EQ(outcome(script({readNumber()})), c.heard);
        const double v = variable(executer, "v");
        // NaN is not equal to itself, so the expected NaN of the failed reading, which leaves v
        // unset, needs its own test.
        EXPECT_TRUE(std::isnan(c.value) ? std::isnan(v) : v == c.value) << v;
        const std::vector<std::string> traced = uartLines();
        if (!c.traced.empty()) {
            EXPECT_EQ(traced, c.traced);
        }
        if (std::string(c.what) == "nine bad bytes are still read past") {
            // Nine lines for the bad bytes and one for the value. The byte is printed in hex,
            // filled up to two places with a blank and not with a zero.
            EXPECT_EQ(traced.size(), 10u);
            EXPECT_EQ(traced[0], "Invalid char received: 0x 5");
        }
        if (c.heard[0] == 'F') {
            EXPECT_EQ(traced.back(), "CCmdIOPUartReadNumericValue: cmd aborted, too many erroneous characters received");
            // Ten lines for the bad bytes and one for the abort.
            EXPECT_EQ(traced.size(), 11u);
        }
        uart.disable();
    }
}

TEST_F(UartCommandsTest, ASilentOrMissingUartFailsTheReadWithItsLine)
{
    int ticks = 0;
    {
        RecordingClient client;
        ticks = run(script({readNumber()}), client);
        EXPECT_EQ(client.heard(), "F");
    }
    // No line is set, so the device stays silent and the read ends by its time-out, after about 50
    // ticks.
    EXPECT_GE(ticks, 49);
    EXPECT_LE(ticks, 52);
    EXPECT_EQ(uartLines(), std::vector<std::string>{"Uart read timeout "});

    lines.clear();
    // A limit of 5 ticks shows that a missing device fails at once and does not wait for the
    // time-out.
    EXPECT_EQ(outcome(script({readNumber("uartNone")}), 5), "F");
    EXPECT_EQ(uartLines(), std::vector<std::string>{"No Uart: uartNone existing!"});
    EXPECT_EQ(lines.texts("IOPI"), std::vector<std::string>{"Failed to find IOPoint: uartNone"});
    lines.clear();
    EXPECT_EQ(outcome(script({uartCommand("CCmdIOPUartWriteAsciiString", "uartNone", attribute("AsciiData", text("Hi")))}), 5),
              "F");
    EXPECT_EQ(uartLines(), std::vector<std::string>{"No Uart: uartNone existing!"});
}

TEST_F(UartCommandsTest, WritesBaudRatesAndStreamDevices)
{
    EXPECT_EQ(outcome(script({uartCommand("CCmdIOPUartWriteAsciiString", "uartLoop", attribute("AsciiData", text("Hello")))})),
              "S");
    EXPECT_EQ(uart.written, "Hello");
    EXPECT_EQ(outcome(script({uartCommand("CCmdIOPUartDeviceSetBaudrate", "uartLoop", attribute("Baudrate", "19200"))})), "S");
    // This point exists but is no UART, so the command fails on the kind of the point and not on
    // its name.
    EXPECT_EQ(outcome(script({uartCommand("CCmdIOPUartDeviceSetBaudrate", PFE::CSimIIcDevice::kPointId,
                                          attribute("Baudrate", "19200"))})),
              "F");
    lines.clear();
    EXPECT_EQ(outcome(script({element("CCmdIOPStreamDeviceWriter", attribute("StreamDeviceName", text("stream")) +
                                                                        attribute("AsciiData", text("x")))}),
                      5),
              "F");
    EXPECT_EQ(uartLines(), std::vector<std::string>{"No stream device: stream existing!"});
    EXPECT_EQ(outcome(script({element("CCmdIOPTestCommunicationChannel", attribute("Name", text("comNone")) +
                                                                              attribute("Text", text("x")) +
                                                                              attribute("TimeoutMs", "10"))})),
              "S");
}

// The command sends the byte B and succeeds when the same byte comes back. The limits on ticks
// tell an immediate end from one by the time-out: 100 ms have to be over within 12 ticks.
TEST_F(UartCommandsTest, TheUartTestSucceedsOnAnEchoOnly)
{
    const struct {
        const char* what;
        LoopbackUart::EAnswer answer;
        std::string name;
        std::int32_t timeoutMs;
        const char* heard;
        int maxTicks;
    } cases[] = {
        {"an echo", LoopbackUart::EAnswer::Echo, "uartLoop", 100, "S", 1},
        {"another byte fails at once", LoopbackUart::EAnswer::Other, "uartLoop", 100, "F", 1},
        {"no answer runs into the time-out", LoopbackUart::EAnswer::Silent, "uartLoop", 100, "F", 12},
        {"a time-out of 0 fails at once", LoopbackUart::EAnswer::Echo, "uartLoop", 0, "F", 1},
        {"not a UART", LoopbackUart::EAnswer::Echo, "iicHeld", 100, "F", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uart.answer = c.answer;
        uart.written.clear();
        RecordingClient client;
        const int ticks = run(script({testUart(c.name, c.timeoutMs)}), client);
        EXPECT_EQ(client.heard(), c.heard);
        EXPECT_LE(ticks, c.maxTicks);
        // The B goes out even with a time-out of 0, so the failure comes after the write. A point
        // that is no UART gets nothing.
        EXPECT_EQ(uart.written, c.name == "uartLoop" ? "B" : "");
        // The command has to take its callback off the UART at every kind of end, or later bytes
        // would reach a finished command.
        EXPECT_EQ(uart.getCallback(), nullptr);
    }
    // The same command object runs its set-up again.
    uart.answer = LoopbackUart::EAnswer::Echo;
    const std::string twice = element("CCmdRepeat", attribute("RepeatCount", "2") + attribute("AbortOnFailure", "1") +
                                                        asAttribute("CommandRepeat", testUart("uartLoop", 100)));
    EXPECT_EQ(outcome(script({twice})), "S");
    // The last case above cleared written and sent nothing, so both bytes come from the two runs
    // of the repeat.
    EXPECT_EQ(uart.written, "BB");
}

// In a frame each number is closed by a zero byte and the whole by a line end. The literals are
// split so that a digit after \0 is not read as part of the escape, and the length 13 is given
// because the string would otherwise end at the first zero byte.
TEST_F(UartCommandsTest, TheThreadTensionFrameGivesWindowMeansAndIsPlayedBack)
{
    // Window 1 is sample 1 (213, size 0), window 2 samples 0 to 2 (210, size 5).
    uart.line = {std::string("10\0" "20.5\0" "30\0" "\r\n", 13)};
    EXPECT_EQ(outcome(script({element("CCmdTSTWatchVariables"), threadTension(213, 0, 210, 5, 3)})), "S");
    EXPECT_EQ(variable(executer, "mean1"), 20.5);
    // The mean of all three samples, (10 + 20.5 + 30) / 3.
    EXPECT_DOUBLE_EQ(variable(executer, "mean2"), 60.5 / 3);
    EXPECT_EQ(CCmdTSTWatchVariables::of("actual"), (std::vector<double>{10.0, 20.5, 30.0}));
    const std::vector<double> trace1 = CCmdTSTWatchVariables::of("trace1");
    ASSERT_EQ(trace1.size(), 3u);
    // A trace value is 100 inside the window and 0 outside, plus a millionth for each sample so
    // far. The sum differs from sample to sample, so an observer of changes sees one change for
    // each sample even where the window state stays the same.
    EXPECT_DOUBLE_EQ(trace1[0], 0.000001);
    EXPECT_DOUBLE_EQ(trace1[1], 100.000002);
    EXPECT_DOUBLE_EQ(trace1[2], 0.000003);
    const std::vector<double> trace2 = CCmdTSTWatchVariables::of("trace2");
    ASSERT_EQ(trace2.size(), 3u);
    EXPECT_DOUBLE_EQ(trace2[2], 100.000003);
    const std::vector<std::string> traced = tensionLines();
    // The values played back are the last lines of the trace, in the order of the frame.
    EXPECT_EQ(std::vector<std::string>(traced.end() - 3, traced.end()),
              (std::vector<std::string>{"10.000000", "20.500000", "30.000000"}));
}

// Three parts share one UART: a frame that ends early, a run that times out before a good one, and
// commands that fail by their windows or by silence. Each part relies on the pieces of the one
// before being used up.
TEST_F(UartCommandsTest, TheThreadTensionAnalysisCopesWithShortFramesRepeatsAndBadWindows)
{
    // Repeated numbers are raised; a short frame is reported, played back and still succeeds.
    uart.line = {std::string("7.0\0" "7.0\0" "x\n", 10)};
    EXPECT_EQ(outcome(script({element("CCmdTSTWatchVariables"), threadTension(210, 0, 210, 0, 3)})), "S");
    // The second 7.0 is raised by 0.00001, as an equal value would not count as a change.
    EXPECT_EQ(CCmdTSTWatchVariables::of("actual"), (std::vector<double>{7.0, 7.00001}));
    // A frame that is too short gives no mean, so the variable stays unset although the command
    // succeeds.
    EXPECT_TRUE(std::isnan(variable(executer, "mean1")));
    const std::vector<std::string> traced = tensionLines();
    EXPECT_NE(std::find(traced.begin(), traced.end(), "Invalid char received: 0x78"), traced.end());
    EXPECT_NE(std::find(traced.begin(), traced.end(), "received only: 2 values!"), traced.end());

    // A run that ran out of time in the middle of its frame leaves no samples to the next run.
    uart.line = {std::string("8\0" "9\0", 4), "", std::string("1\0" "2\0" "3\0" "\n", 7)};
    const std::string twice = element("CCmdRepeat", attribute("RepeatCount", "2") + attribute("AbortOnFailure", "0") +
                                                        asAttribute("CommandRepeat", threadTension(210, 5, 215, 0, 3)));
    // The first run gets 8 and 9, then the empty piece keeps the line silent until the time-out.
    // The second run gets 1, 2 and 3. With the old samples left over, its frame would be 8, 9 and
    // 1, with means of 6 and 1 and not 2 and 3.
    EXPECT_EQ(outcome(script({twice}), 700), "S");
    EXPECT_EQ(variable(executer, "mean1"), 2.0);
    EXPECT_EQ(variable(executer, "mean2"), 3.0);

    // Windows outside the frame fail at once; so does a silent device after its time limit.
    lines.clear();
    // 205 lies before the first sample at 210. In the next command 215 is the last sample, so a
    // size of 5 reaches past the end.
    EXPECT_EQ(outcome(script({threadTension(205, 0, 210, 0, 3)}), 5), "F");
    EXPECT_EQ(outcome(script({threadTension(210, 0, 215, 5, 3)}), 5), "F");
    EXPECT_EQ(tensionLines(), (std::vector<std::string>{"Window1 lies outside the frame of 3 values!",
                                                        "Window2 lies outside the frame of 3 values!"}));
    lines.clear();
    RecordingClient client;
    const int ticks = run(script({threadTension(210, 0, 210, 0, 3)}), client, 600);
    EXPECT_EQ(client.heard(), "F");
    // The time limit for a frame is about ten times that of the numeric read, which ends after
    // about 50 ticks.
    EXPECT_GE(ticks, 499);
    EXPECT_EQ(tensionLines(), std::vector<std::string>{"Uart read timeout "});
}

TEST_F(UartCommandsTest, IicCommandsWriteAndReadTheEepromFile)
{
    writeFile(root / "EEPROM", std::string(4096, '\0'));
    // The 101 traced below is the character code of "e" and not the address: Q lies at 100 and e
    // at 101, and the code of e happens to be 101 as well.
    EXPECT_EQ(outcome(script({iicWrite(PFE::CSimIIcDevice::kPointId, 100, "Qel"), iicRead(PFE::CSimIIcDevice::kPointId, 101)})),
              "S");
    const std::string image = readFile(root / "EEPROM");
    ASSERT_EQ(image.size(), 4096u);
    EXPECT_EQ(image.substr(100, 3), "Qel");
    EXPECT_EQ(uartLines(), (std::vector<std::string>{"CCmdIOPIicDeviceWrite is not officially supported! ", "Data sent Qel",
                                                     "CCmdIOPIicDeviceRead is not officially supported! ",
                                                     "Data received: 101"}));

    // Beyond the device, and not a device: failed, the file unchanged.
    lines.clear();
    // Three bytes from 4094 on would need 4097, one more than the device has. The whole write is
    // refused: the two bytes that would fit are not written either, as the comparison with the
    // image shows.
    EXPECT_EQ(outcome(script({iicWrite(PFE::CSimIIcDevice::kPointId, 4094, "Qel")})), "F");
    EXPECT_EQ(outcome(script({iicRead("uartLoop", 0)})), "F");
    EXPECT_EQ(readFile(root / "EEPROM"), image);
    EXPECT_EQ(uartLines(), (std::vector<std::string>{"CCmdIOPIicDeviceWrite is not officially supported! ", "IicDevice error: 1",
                                                     "CCmdIOPIicDeviceRead is not officially supported! ",
                                                     "No IicDevice: uartLoop existing!"}));

    EXPECT_EQ(outcome(script({element("CCmdIOPInputOrOutputPointExists", attribute("Name", text("IO_IicDevice")))})), "S");
    // Names of points are matched by case.
    EXPECT_EQ(outcome(script({element("CCmdIOPInputOrOutputPointExists", attribute("Name", text("io_iicdevice")))})), "F");
}

TEST_F(UartCommandsTest, ACompletionAfterTheEndIsIgnored)
{
    RecordingClient client;
    // After 3 ticks the read has begun and its client is kept, but nothing has been reported, so
    // the script is still open.
    executer = runKept(script({iicRead("iicHeld", 0)}), client, 3);
    ASSERT_NE(held.client, nullptr);
    EXPECT_EQ(client.heard(), "");
    onScriptThread([&] { held.client->onError(4); });
    settle();
    EXPECT_EQ(client.heard(), "F");
    // The command has already failed with the error, so this completion must not add a second
    // result: F stays the only one heard.
    onScriptThread([&] { held.client->onReadDone(); });
    settle();
    EXPECT_EQ(client.heard(), "F");
}

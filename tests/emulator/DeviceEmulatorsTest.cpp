// Byte transcripts of the device emulators: the sensor foot, the two embroidery modules and the
// Atmel controller, each in a small namespace whose inputs the test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CEmbroideryModuleOutputPoints.h"
#include "emulator/PFE/CKmtOutputPoint.h"
#include "emulator/PFE/CVxAtmelOutputPoint.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "io/IOPI/IIicDevice.h"
#include "io/IOPI/IStreamerClientCB.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/IUartDevice.h"

using namespace emulator_testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the characters one for one and adds no terminating zero, so "H0030" becomes five bytes.
Bytes bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
// Takes the left operand by value and appends to that copy, so constants such as `version` and
// `l3` stay unchanged when a longer answer is built from them.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The closing byte that several module replies carry. For the move reply 64 03 E8 07 D0 00 00 the
// running value goes 64, 67, 8F, 88, 58 and stays 58 through the two zeros. An empty sequence
// gives 0.
std::uint8_t xorOf(const Bytes& b)
{
    std::uint8_t c = 0;
    for (std::uint8_t x : b) c = static_cast<std::uint8_t>(c ^ x);
    return c;
}

// Fixes the last argument at 255, in the place where the analogue input of EmulatedPointsTest
// passes the upper end of its range.
std::string uartPoint(const std::string& key, const std::string& type, const std::string& pointId, const std::string& nested)
{
    return point(key, type, pointId, nested, "255");
}

// Both embroidery modules and the sensor foot on inputs the test sets, and the Atmel.
const std::string kNamespace = document(
    floatingInput("connected", "Connected", "1") + floatingInput("positionX", "PositionX", "0") +
    floatingInput("positionY", "PositionY", "0") + floatingInput("hoop", "Hoop", "13") +
    floatingInput("freearm", "Freearm", "1") + floatingInput("efControl", "EFControl", "0") +
    floatingInput("counter", "Counter", "5") +
    uartPoint("foot", "KmtOutputPoint", "uartKmt",
              reference("Connected", "connected") + reference("PositionX", "positionX") +
                  reference("PositionY", "positionY") + constant("ResolutionX", "5") + constant("ResolutionY", "2.5") +
                  constant("Behavior", "0")) +
    uartPoint("vx", "EmbroideryModuleVXOutputPoint", "uartVx",
              reference("Connected", "connected") + reference("HoopType", "hoop") + reference("EFControl", "efControl")) +
    uartPoint("ans", "EmbroideryModuleANSOutputPoint", "uartAns",
              reference("Connected", "connected") + reference("FreearmAttached", "freearm") +
                  reference("HoopType", "hoop") + reference("EFControl", "efControl")) +
    expression("atmel", "VxAtmelOutputPoint",
               attribute("PointId", "String", "iicAtmel") + attribute("Description", "String", "the controller"),
               constant("BobbinCaseCover", "0") + constant("HookSwingPosition", "0") + reference("LtoAbCounter", "counter") +
                   constant("LtoCSignal", "0")));

// Adds one letter for each completion, so a single string tells how many transfers ended, in which
// order and in which way. The error code is dropped.
class Completions : public IOPI::IStreamerClientCB {
public:
    void onError(std::int32_t) override { text += "e"; }
    void onReadDone() override { text += "r"; }
    void onWriteDone() override { text += "w"; }
    std::string text;
};

// Loads the same namespace afresh for each test, so device modes, page buffers and frame positions
// start anew. A test plays the machine: `send` shows what a device answers at once, `after` what
// it answers once emulator time has passed.
class DeviceEmulatorsTest : public PointsTest {
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        // A fatal failure here ends the set-up and googletest then skips the test body, so no test
        // looks for points that were not loaded. The trace is printed because it holds the reason
        // for a refusal.
        ASSERT_TRUE(load(kNamespace)) << testing::PrintToString(traced());
        // Drops what loading traced, so the tests find lines of their own commands. The level
        // rises to Info after that, because the command traces are checked too.
        lines.clear();
        PFE::traceChannel().setLevel(TCSI::Level::Info);
    }
    void TearDown() override
    {
        PFE::traceChannel().resetLevel();
        // The last drive state is static and would outlive the test. The "D" command of the ANS
        // module depends on whether the drive stands, so a state left behind could change another
        // test's answer.
        UMSI::CMsgUMSDriveState::resetLastState();
        PointsTest::TearDown();
    }
    // Writes the command to the UART and answers every byte it has for the machine so far.
    Bytes send(const std::string& pointId, const Bytes& command)
    {
        IOPI::IUartDevice& uart = as<IOPI::IUartDevice>(pointId);
        // The whole command goes out in one write, and no tick follows before the answer is taken.
        // A delayed reply is therefore missing from the result and has to be fetched with `after`.
        uart.getStreamWriter()->write(command.data(), static_cast<std::int32_t>(command.size()));
        return take(pointId);
    }
    Bytes take(const std::string& pointId)
    {
        // The number of waiting bytes is asked of the emulator's own class, hence the cast from
        // the device interface. The buffer gets exactly that size, so the read asks for no byte
        // that is not there; with nothing waiting the answer is empty.
        auto& uart = dynamic_cast<PFE::CUartOutputPoint&>(as<IOPI::IUartDevice>(pointId));
        Bytes answer(static_cast<std::size_t>(uart.reader().available()));
        uart.getStreamReader()->read(answer.data(), static_cast<std::int32_t>(answer.size()));
        return answer;
    }
    // Emulator ticks of 10 ms, with the replies they bring.
    Bytes after(const std::string& pointId, int ticks)
    {
        // Flushes after each tick before the next one is given, so the number of ticks is the
        // emulated time: 5 ticks are 50 ms. The bytes are taken once at the end, so replies of
        // several ticks come back joined together.
        for (int i = 0; i < ticks; ++i) {
            tick();
            emulator->flush();
        }
        return take(pointId);
    }
    PFE::CKmtOutputPoint& foot() { return dynamic_cast<PFE::CKmtOutputPoint&>(top("foot")); }
};

}  // namespace

// The steps build on each other: the foot starts in its bootloader, "Z" takes it to the
// application and "P" takes it back. Several letters mean something else in the other mode, so
// moving a line across a "Z" or "P" changes its answer.
TEST_F(DeviceEmulatorsTest, TheSensorFootAnswersItsBootloaderAndItsApplication)
{
    EXPECT_EQ(send("uartKmt", bytes("H")), bytes("H0030"));
    // "J" tells the two modes apart: p in the bootloader, a in the application further down.
    EXPECT_EQ(send("uartKmt", bytes("J")), bytes("p"));
    // Not an application command yet.
    EXPECT_EQ(send("uartKmt", bytes("K")), Bytes{0x06});
    EXPECT_TRUE(wasTraced("KMT-Foot im Bootloadermodus, unbekanntes Kommando, Firmware-Download is not yet emulated."));
    EXPECT_EQ(send("uartKmt", bytes("S")), (Bytes{'S', 0x20}));
    EXPECT_EQ(send("uartKmt", Bytes{0x40, 0x01, 0x00}), Bytes{0x06});
    // The count 2 stands for two pairs, so four data bytes follow it. The reply gives the count,
    // the address 01 00 set by the command before, and 01 02, which is that address plus 2.
    EXPECT_EQ(send("uartKmt", Bytes{'M', 2, 0xA1, 0xA2, 0xB1, 0xB2}), (Bytes{0x02, 0x01, 0x00, 0x01, 0x02}));
    EXPECT_EQ(send("uartKmt", bytes("m")), Bytes{0x06});
    // The pairs come back in the order they were filled but with their two bytes swapped, A1 A2 as
    // A2 A1. Once both pairs are read, the answer is FF FF.
    EXPECT_EQ(send("uartKmt", bytes("R")), (Bytes{0xA2, 0xA1}));
    EXPECT_EQ(send("uartKmt", bytes("R")), (Bytes{0xB2, 0xB1}));
    EXPECT_EQ(send("uartKmt", bytes("R")), (Bytes{0xFF, 0xFF}));

    EXPECT_EQ(send("uartKmt", bytes("Z")), Bytes{0x06});
    EXPECT_TRUE(foot().isApplicationMode());
    EXPECT_EQ(send("uartKmt", bytes("H")), bytes("H0030"));
    // "K" and "Y" return the namespace's ResolutionX and ResolutionY as big-endian IEEE 754
    // floats. 5 is 1.25 x 2^2, which gives the exponent field 129 and the bytes 40 A0 00 00.
    EXPECT_EQ(send("uartKmt", bytes("K")), (Bytes{'K', 0x40, 0xA0, 0x00, 0x00}));  // 5.0f
    EXPECT_EQ(send("uartKmt", bytes("Y")), (Bytes{'Y', 0x40, 0x20, 0x00, 0x00}));  // 2.5f
    for (const auto& [command, answer] : std::vector<std::pair<std::string, std::string>>{
             {"E", "E0033"}, {"B", "B0027"}, {"Q", "Q0"}, {"N", "N0314317100"}, {"C", "C06333355"}, {"D", "D06122006"}}) {
        EXPECT_EQ(send("uartKmt", bytes(command)), bytes(answer)) << command;
    }
    EXPECT_EQ(send("uartKmt", Bytes{'l', 1}), Bytes{0x06});
    EXPECT_EQ(top("foot").peekValue(), 1.0);
    EXPECT_EQ(send("uartKmt", bytes("L")), (Bytes{'L', 1}));
    // An LED value other than those known is still acknowledged with 06; the trace line is what
    // tells it from a good one.
    EXPECT_EQ(send("uartKmt", Bytes{'l', 7}), Bytes{0x06});
    EXPECT_TRUE(wasTraced("KMT_FOOT: setLEDOn wrong command"));
    EXPECT_EQ(send("uartKmt", bytes("J")), bytes("a"));
    EXPECT_EQ(top("foot").peekValue(), 0.0);
    // In the application an unknown command gets 15, whereas the bootloader answered the unknown
    // "K" with 06.
    EXPECT_EQ(send("uartKmt", bytes("X")), Bytes{0x15});
    EXPECT_TRUE(wasTraced("KMT-Foot im Applikationsmodus, unbekanntes Kommando: X"));
    EXPECT_TRUE(wasTraced("KMT_FOOT: getHwVersion"));
    EXPECT_EQ(send("uartKmt", bytes("P")), Bytes{0x06});
    EXPECT_FALSE(foot().isApplicationMode());
}

TEST_F(DeviceEmulatorsTest, TheSensorFootReportsEachMovementOnceByPollingOrByStreaming)
{
    // This first "Z" switches to the application. From then on the same letter asks for the
    // movement, which is why the identical command gives a five-byte answer below.
    send("uartKmt", bytes("Z"));
    set("positionX", 0.5);
    set("positionY", -0.0625);
    // 0.5 x 1000 / 5 = 100 and -0.0625 x 1000 / 2.5 = -25.
    EXPECT_EQ(send("uartKmt", bytes("Z")), (Bytes{'Z', 0x00, 0x64, 0xFF, 0xE7}));
    EXPECT_TRUE(wasTraced("KMT_FOOT: dxIncrements=100dyIncrements=-25"));
    // The answer is the movement since the last report, not the position: with both inputs
    // unchanged, a second poll gives zeros.
    EXPECT_EQ(send("uartKmt", bytes("Z")), (Bytes{'Z', 0, 0, 0, 0}));

    // Starting the stream brings no acknowledgement, unlike "0", which ends it with 06. The first
    // bytes come with the next tick.
    EXPECT_EQ(send("uartKmt", bytes("1")), Bytes{});
    EXPECT_TRUE(foot().isMeasuring());
    EXPECT_EQ(top("foot").peekValue(), 1.0);
    set("positionX", 1.0);
    // The stream goes on from the position last polled: x moves from 0.5 to 1.0, and 0.5 x 1000 /
    // 5 = 100 is 0x64. A frame here has three bytes, not the five of a polled answer.
    EXPECT_EQ(after("uartKmt", 1), (Bytes{'s', 0x64, 0x00}));
    // A frame comes on each tick even when nothing moved, so two ticks bring two frames of zeros.
    EXPECT_EQ(after("uartKmt", 2), (Bytes{'s', 0, 0, 's', 0, 0}));
    EXPECT_TRUE(wasTraced(": s"));
    EXPECT_EQ(send("uartKmt", bytes("0")), Bytes{0x06});
    EXPECT_EQ(after("uartKmt", 3), Bytes{});

    // A foot unplugged while it measures stops at the next tick.
    send("uartKmt", bytes("1"));
    set("connected", 0);
    EXPECT_EQ(after("uartKmt", 2), Bytes{});
    EXPECT_FALSE(foot().isMeasuring());
    // The next check compares the whole trace, so the lines of the earlier commands have to go
    // first.
    lines.clear();
    EXPECT_EQ(send("uartKmt", bytes("H")), Bytes{});
    EXPECT_EQ(traced(), std::vector<std::string>{"KMT_FOOT: getHwVersion - KMTFoot not adjusted"});
    EXPECT_EQ(send("uartKmt", bytes("J")), Bytes{});
    EXPECT_TRUE(traced().size() == 1);

    // A disable (a reset by its user) ends a measurement too.
    set("connected", 1);
    // The foot is plugged in again before this, so that it is the disable, and not the missing
    // connection, that ends the measurement.
    send("uartKmt", bytes("1"));
    as<IOPI::IUartDevice>("uartKmt").disable();
    EXPECT_FALSE(foot().isMeasuring());
    EXPECT_EQ(after("uartKmt", 2), Bytes{});
}

TEST_F(DeviceEmulatorsTest, TheSensorFootRefusesAPageBufferBeyondItsLimit)
{
    // The count 128 stands for 128 pairs, hence the 256 data bytes. Sixteen such fills make 16 x
    // 256 = 4096 bytes, exactly the limit; the seventeenth is refused with 15.
    Bytes fill{'M', 128};
    fill.insert(fill.end(), 256, 0x11);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(send("uartKmt", fill).size(), 5u) << i;
    EXPECT_EQ(send("uartKmt", fill), Bytes{0x15});
    EXPECT_TRUE(wasTraced("KMT_FOOT: fillBuffer refused, the page buffer holds 4096 bytes already"));
}

TEST_F(DeviceEmulatorsTest, TheVxModuleHoldsItsMoveReplyWhileTheFrameMoves)
{
    // The move reply repeats the target, X 0x03E8 = 1000 and Y 0x07D0 = 2000, then two zeros and
    // the xor of everything before it.
    const Bytes move = bytes("d") + Bytes{0x03, 0xE8, 0x07, 0xD0, 0x00, 0x00};
    const Bytes moveReply = move + Bytes{xorOf(move)};
    EXPECT_EQ(send("uartVx", bytes("D") + Bytes{0x03, 0xE8, 0x07, 0xD0}), Bytes{});
    // Each delay is checked from both sides: nothing after 4 ticks, the 06 on the fifth (50 ms),
    // nothing for 9 more, the reply on the tenth (100 ms later).
    EXPECT_EQ(after("uartVx", 4), Bytes{});
    EXPECT_EQ(after("uartVx", 1), Bytes{0x06});
    EXPECT_EQ(after("uartVx", 9), Bytes{});
    EXPECT_EQ(after("uartVx", 1), moveReply);
    auto& vx = dynamic_cast<PFE::CEmbroideryModuleVXOutputPoint&>(top("vx"));
    EXPECT_EQ(vx.getFrameX(), 1000);
    EXPECT_EQ(vx.getFrameY(), 2000);
    // The closing byte covers the letter and the high byte of the position: 0x76 xor 0x03 = 0x75.
    // The low byte E8 does not enter it.
    EXPECT_EQ(send("uartVx", bytes("V")), (Bytes{'v', 0x03, 0xE8, static_cast<std::uint8_t>('v' ^ 0x03)}));
    EXPECT_EQ(send("uartVx", bytes("W")), (Bytes{'w', 0x07, 0xD0, static_cast<std::uint8_t>('w' ^ 0x07)}));

    // While EFControl is 1 only the 06 comes; the reply follows 50 ms after it falls to 0.
    set("efControl", 1);
    send("uartVx", bytes("M") + Bytes{0x00, 0x10, 0x00, 0x20});
    EXPECT_EQ(after("uartVx", 20), Bytes{0x06});
    set("efControl", 0);
    EXPECT_EQ(after("uartVx", 4), Bytes{});
    // The reply to "M" has three zeros after the coordinates, one more than the reply to "D". Its
    // closing byte is 6D xor 10 xor 20 = 5D.
    const Bytes m = bytes("m") + Bytes{0x00, 0x10, 0x00, 0x20, 0x00, 0x00, 0x00};
    EXPECT_EQ(after("uartVx", 1), m + Bytes{xorOf(m)});
}

TEST_F(DeviceEmulatorsTest, TheVxModuleAnswersItsOtherCommands)
{
    // Three '0' and three '1' leave 01 when combined by xor, and 'i' (0x69) xor 01 gives the 68
    // that ends this answer.
    const Bytes version = bytes("i010011");
    const Bytes l3 = bytes("1966.03.08");
    // The braces make a vector holding the one byte 5, not five zero bytes. The xor of "0123" is
    // 0, so the closing byte of this answer is 5; it covers the data without the 06, 'l' and '.'
    // before it.
    const Bytes l5 = Bytes{5} + bytes("0123");
    const struct {
        Bytes command;
        Bytes answer;
    } cases[] = {
        {bytes("C"), Bytes{0x06, 'c', 0, 0}},
        {bytes("H"), Bytes{0x06, 'h', 0, 0}},
        {bytes("F"), Bytes{'f', 13}},
        {bytes("G"), Bytes{'g', 0, 0, 0, 0, 0}},
        {bytes("I"), version + Bytes{0x68}},
        {Bytes{'L', 3}, Bytes{0x06, 'l', 3} + l3 + Bytes{xorOf(l3)}},
        {Bytes{'L', 5}, Bytes{0x06, 'l', '.'} + l5 + Bytes{xorOf(l5)}},
        {Bytes{'L', 6}, Bytes{0x06, 'l', 6, 0, 0, 0}},
        {Bytes{'L', 11}, Bytes{}},
        {bytes("P"), Bytes{0x06, 'p', 0, 0}},
        {bytes("S"), Bytes{'s', 0x06, 'G'}},
        {bytes("U1X"), Bytes{0x06, 'u', 0, 0}},
        {bytes("U5s"), Bytes{0x06}},
        {bytes("U9X"), Bytes{}},
        {bytes("X"), Bytes{0x06}},
        {bytes("D"), Bytes{}},
        {bytes("?"), Bytes{}},
    };
    for (const auto& c : cases) EXPECT_EQ(send("uartVx", c.command), c.answer) << std::string(c.command.begin(), c.command.end());
    // The "D" in the table lacks its four coordinate bytes. It must start no move, so 200 ms later
    // there is still neither a 06 nor a reply.
    EXPECT_EQ(after("uartVx", 20), Bytes{});
    set("connected", 0);
    EXPECT_EQ(send("uartVx", bytes("C")), Bytes{});
}

TEST_F(DeviceEmulatorsTest, TheAnsModuleReportsItsHoopAndIdentity)
{
    // "A" stays silent at the start. After the commands below, up to "4", it answers with the same
    // byte as "F", so their order matters.
    EXPECT_EQ(send("uartAns", bytes("A")), Bytes{});
    EXPECT_EQ(send("uartAns", bytes("C")), Bytes{0xCD});
    set("hoop", 12);
    set("freearm", 0);
    EXPECT_EQ(send("uartAns", bytes("F")), Bytes{0x40});
    EXPECT_EQ(send("uartAns", bytes("4")), Bytes{0x06});
    EXPECT_EQ(send("uartAns", bytes("A")), Bytes{0x40});
    const struct {
        std::string command;
        Bytes answer;
    } cases[] = {
        {"RK70", bytes("RK70OE")}, {"EB", bytes("O")}, {"E1", bytes("0123498765O")}, {"E3", bytes("08.03.1966O")},
        {"E7", bytes("01.00O")},   {"E8", Bytes{0, 0, 0, 0, 'O'}}, {"EA", Bytes{0, 'O'}}, {"E", Bytes{}},
        {"EZ", Bytes{}},           {"H", bytes("O")},   {"P", Bytes{0x06}}, {"PX", Bytes{}},
        {"S", bytes("SBOS")},      {"V", bytes("V15")}, {"q", Bytes{0x06}}, {"!", Bytes{}},
    };
    // The commands run in table order on one module. Those cut short or unknown, such as "E", "EZ"
    // or "!", get no byte at all, where the sensor foot's application would send a 15.
    for (const auto& c : cases) EXPECT_EQ(send("uartAns", bytes(c.command)), c.answer) << c.command;

    // "D": a second 06 100 ms later while the drive stands.
    EXPECT_EQ(send("uartAns", bytes("D")), Bytes{0x06});
    EXPECT_EQ(after("uartAns", 9), Bytes{});
    EXPECT_EQ(after("uartAns", 1), Bytes{0x06});

    set("connected", 0);
    EXPECT_EQ(send("uartAns", bytes("4")), Bytes{});
    EXPECT_FALSE(dynamic_cast<PFE::CEmbroideryModuleANSOutputPoint&>(top("ans")).isModuleMode());
}

TEST_F(DeviceEmulatorsTest, TheAtmelServesPagesAndTheCounterFrame)
{
    IOPI::IIicDevice& atmel = as<IOPI::IIicDevice>("iicAtmel");
    Completions done;
    // The buffer is both request and reply: the command goes in and the answer overwrites it from
    // the front. It is passed by value and returned, so each call hands back its own altered copy.
    // A command without an answer, such as '?', comes back as it was sent.
    const auto command = [&](Bytes buffer) {
        atmel.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &done);
        return buffer;
    };
    EXPECT_EQ(command({0x40, 0x10, 0x00}), (Bytes{0x06, 0x10, 0x00}));
    // Here the count is in bytes, not pairs: 2 covers AA BB, which "R" then returns unswapped.
    EXPECT_EQ(command({'M', 2, 0xAA, 0xBB, 0}), (Bytes{0x02, 0x10, 0x00, 0x12, 0x00}));
    EXPECT_EQ(command({'R', 0}), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(command({'R', 0}), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(command({'A', 0, 0, 0, 0}), bytes("A0100"));
    EXPECT_EQ(command({'S', 0}), (Bytes{'S', 0x40}));
    EXPECT_EQ(command({'?', 7}), (Bytes{'?', 7}));
    // Replies stop at the buffer's end.
    EXPECT_EQ(command({'A', 0}), bytes("A0"));
    Bytes big{'M', 200};
    big.resize(202, 0x55);
    EXPECT_EQ(command(big).size(), 202u);
    // Nine commands were sent up to here, and each ended as a finished read, the unknown '?' and
    // the shortened "A" included.
    EXPECT_EQ(done.text, std::string(9, 'r'));

    // This read has an address, unlike the commands above, and fetches the counter frame. The EE
    // filling would show any byte the device left unwritten.
    Bytes frame(8, 0xEE);
    atmel.read(0, frame.data(), 8, &done);
    EXPECT_EQ(frame, (Bytes{0x00, 0x00, 0x10, 0x05, 0x15, 0x27, 0x00, 0x00}));
    set("counter", 2);
    Bytes longer(10, 0xEE);
    // The frame has eight bytes; a longer read gets zeros behind it and a shorter one just its
    // beginning.
    atmel.read(0, longer.data(), 10, &done);
    EXPECT_EQ(longer, (Bytes{0x00, 0x00, 0x10, 0x05, 0x0F, 0x28, 0x00, 0x00, 0x00, 0x00}));
    Bytes shorter(3, 0xEE);
    atmel.read(0, shorter.data(), 3, &done);
    EXPECT_EQ(shorter, (Bytes{0x00, 0x00, 0x10}));

    const Bytes reset{0x01};
    atmel.write(0, reset.data(), 1, &done);
    EXPECT_TRUE(wasTraced("(TODO) Reset on LTO Counter"));
    // Nine commands and three frame reads make twelve; the write adds no letter to them.
    EXPECT_EQ(done.text, std::string(12, 'r'));
    EXPECT_EQ(atmel.getSize(), 0u);
}

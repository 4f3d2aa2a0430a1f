// The sensor foot's command runner, the command base and the command set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "machine/ASL/CPage.h"

using namespace kmt_testing;
using ASL::CPage;

namespace {

// Checks the commands sent to a sensor foot byte by byte, and the runner that sends them. A test
// hands a command of the set to runner1 together with the client; the runner writes the request to
// the scripted foot left, and the answer comes back to the client as a text report. Answers come
// from a function or a fixed byte string, or are supplied by hand when a test must hold a command
// in its waiting state. Waits on write and report counts keep test and runner in step, and values
// kept in the set's versions are read inside asl->run.
const Bytes kAck{0x06};
const Bytes kNak{0x15};

// The answers of a foot in its application (and its bootloader's page commands).
Bytes footAnswer(const Bytes& request)
{
    // An empty request is mapped to 0 before the first byte is looked at, so it takes the default
    // branch. The default also serves the commands that want a bare acknowledgement, such as 'P',
    // 'm', 'e' and 'Z'.
    switch (request.empty() ? 0 : request[0]) {
    case 'L': return Bytes{'L', 1};
    case 'R': return Bytes{0x12, 0x34};
    // The reply repeats the word count, then gives start and end address, high byte first. For the
    // two-word page at 0x40 this is 2, 0x0040, 0x0042, the end being start plus words.
    case 'M': return Bytes{request[1], 0x00, 0x40, 0x00, static_cast<std::uint8_t>(0x40 + request[1])};
    case 'Q': return bytes("Q0");
    case 'S': return Bytes{'S', 0x20};
    case 'J': return bytes("a");
    case '1': return Bytes{'s', 0, 0};
    case 'K': return Bytes{'K', 0x3F, 0x80, 0x00, 0x00};
    case 'Y': return Bytes{'Y', 0x3F, 0x66, 0x66, 0x66};
    case 'C': return bytes("C06333355");
    case 'D': return bytes("D06122006");
    case 'N': return bytes("N0314317100");
    case 'B': return bytes("B0027");
    case 'E': return bytes("E0033");
    case 'H': return bytes("H0030");
    default: return kAck;
    }
}

class CommandsTest : public KmtTest {
protected:
    // The command set is built on the link, so the link has to be made first.
    void SetUp() override
    {
        KmtTest::SetUp();
        kmt = &link();
        set = &commands(*kmt);
    }
    // Runs the command until the client has heard one more report; its last report.
    std::string outcome(ASL::CKmtCommand& command)
    {
        // The count is taken before the command is added, because the report may arrive before the
        // next statement runs. The wait uses EXPECT_TRUE, as googletest's fatal assertions need a
        // function returning void; after a failed wait the returned text may therefore belong to
        // an earlier command. Settling at the end lets further reports or sends show up before the
        // caller counts them.
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(&command, &client);
        EXPECT_TRUE(tickUntil([&] { return client.reports().size() > before; }));
        settle();
        return client.last();
    }
    // Gives the newest error trace, or an empty text if there is none. Older errors stay in the
    // list, so a result proves something only for a row that expects an error of its own.
    std::string errorLine()
    {
        const std::vector<std::string> errors = traced(TCSI::Level::Error);
        return errors.empty() ? std::string() : errors.back();
    }

    // Both pointers refer to objects obtained by reference from link() and commands(); the fixture
    // does not delete them.
    KmtLink* kmt = nullptr;
    KmtCommandSet* set = nullptr;
};

// One row per command variant, all on the same link and in sequence. A row fixes the exact request
// bytes and the report, and the version texts gathered on the way are compared at the end.
TEST_F(CommandsTest, EveryCommandWritesItsBytesAndTakesTheFootsAnswer)
{
    left.setAnswer(footAnswer);
    CPage page(0x40, {0x34, 0x12, 0x78, 0x56});
    struct Row {
        const char* name;
        // A reference into the set, so several rows can share one command object, as the two LED
        // rows and the three version rows do. What tells them apart is set by prepare, which must
        // run right before its own row and not while the table is built.
        ASL::CKmtCommand& command;
        std::function<void()> prepare;
        Bytes request;
        std::string report;
    };
    // Multi-byte numbers leave high byte first: address 0x1234 becomes 0x12, 0x34. Page data
    // leaves in its stored order, so the fill buffer request is 'M', the word count 2 and the four
    // bytes unchanged.
    const std::vector<Row> rows = {
        {"start bootloader", set->startBootloaderMode, {}, bytes("P"), "done"},
        {"set address", set->setAddress, [] { ASL::CSetAddress::setAddress(0x1234); }, Bytes{0x40, 0x12, 0x34}, "done"},
        {"get LED", set->getLed, {}, bytes("L"), "led 1"},
        {"LED on", set->setLed, [] { ASL::CSetLed::setLed(true); }, Bytes{0x6C, 0x01}, "done"},
        {"LED off", set->setLed, [] { ASL::CSetLed::setLed(false); }, Bytes{0x6C, 0x00}, "done"},
        {"page write", set->pageWrite, {}, bytes("m"), "done"},
        {"read program memory", set->readProgrammMemory, [&] {
             set->readProgrammMemory.setPage(&page);
             set->readProgrammMemory.setAddress(0);
         }, bytes("R"), "done"},
        {"fill buffer", set->fillBuffer, [&] { set->fillBuffer.setPage(&page); }, Bytes{'M', 2, 0x34, 0x12, 0x78, 0x56}, "done"},
        {"surface quality", set->getSurfaceQuality, {}, bytes("Q"), ""},
        {"chip erase", set->command, [] { ASL::CCommand::setCommand('e'); }, bytes("e"), "done"},
        {"page size", set->getPageSize, {}, bytes("S"), "pageSize 32"},
        {"start measurement", set->startMeasurement, {}, bytes("1"), "done"},
        {"stop measurement", set->stopMeasurement, {}, bytes("0"), "done"},
        {"start application", set->startApplication, {}, bytes("Z"), "done"},
        {"chassis number", set->getChassisNumber, {}, bytes("C"), "done"},
        {"production date", set->getProductionDate, {}, bytes("D"), "done"},
        {"serial number", set->getSerialNumber, {}, bytes("N"), "done"},
        {"bootloader version", set->getVersion, [] { ASL::CGetVersion::setVersionLetter('B'); }, bytes("B"), "done"},
        {"application version", set->getVersion, [] { ASL::CGetVersion::setVersionLetter('E'); }, bytes("E"), "done"},
        {"hardware version", set->getVersion, [] { ASL::CGetVersion::setVersionLetter('H'); }, bytes("H"), "done"},
        {"mode", *set->getMode, {}, bytes("J"), "mode a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows without preparation hold an empty std::function, which would throw if it were
        // called.
        if (row.prepare) asl->run(row.prepare);
        // Counts are taken anew for each row, since writes and reports pile up over the whole
        // loop.
        const std::size_t writes = left.writes().size();
        const std::size_t reports = client.reports().size();
        kmt->runner1.addCommand(&row.command, &client);
        // A row without a report gives the client nothing to wait for. A second command is queued
        // behind it, and its report shows that the first one ended. Two requests have then gone
        // out, and the one to compare is at index writes, not at the back.
        if (row.report.empty()) {
            // Nothing but the end: the next command runs.
            kmt->runner1.addCommand(&set->startBootloaderMode, &client);
            ASSERT_TRUE(client.waitFor(reports + 1));
            EXPECT_EQ(left.writes().size(), writes + 2);
            EXPECT_EQ(left.writes()[writes], row.request);
            continue;
        }
        ASSERT_TRUE(client.waitFor(reports + 1));
        EXPECT_EQ(client.last(), row.report);
        EXPECT_EQ(left.writes().size(), writes + 1);
        EXPECT_EQ(left.writes().back(), row.request);
    }
    // The stored texts lack the leading letter of the answer: "C06333355" is kept as "06333355".
    // Index 0 is the only sensor asked here.
    asl->run([&] {
        EXPECT_EQ(set->versions.getChassisNumber(0), "06333355");
        EXPECT_EQ(set->versions.getProductionDate(0), "06122006");
        EXPECT_EQ(set->versions.getSerialNumber(0), "0314317100");
        EXPECT_EQ(set->versions.getBootloaderVersion(0), "0027");
        EXPECT_EQ(set->versions.getApplicationVersion(0), "0033");
        EXPECT_EQ(set->versions.getHardwareRevision(0), "0030");
    });
}

// Sends each command a fixed answer and checks report, error line and number of sends. The rows
// depend on their order, because the version texts checked at the end are what the earlier rows
// left behind.
TEST_F(CommandsTest, AnswersAreCheckedByTheirBytes)
{
    struct Row {
        const char* name;
        ASL::CKmtCommand& command;
        Bytes answer;
        std::string report;
        std::string error;  // the give-up line after three sends, if any
    };
    // The letter stays 'B' for both version rows, so the row answered with 'E' shows that the
    // letter of the answer, not that of the request, decides which version is stored.
    ASL::CGetVersion::setVersionLetter('B');
    // Address 4 selects bytes 4 and 5 of the page, 0x34 and 0x12. The page holds the low byte
    // first and the foot answers high byte first, so 0x12, 0x34 matches, while the swapped answer
    // fails with its first byte 0x34, printed as 52.
    CPage page(0x40, {0, 0, 0, 0, 0x34, 0x12});
    asl->run([&] {
        set->readProgrammMemory.setPage(&page);
        set->readProgrammMemory.setAddress(4);
    });
    const std::string failed = "KMT-Command execution command ";
    // The number at the end of an error line is a decimal byte value: 'X' is 88, NAK is 21, 'A' is
    // 65. When the letter is right but the value is not, the line says "wrong data" and names the
    // value byte instead, as with LED state 2 or page size 200.
    const std::vector<Row> rows = {
        {"LED state 2", set->getLed, Bytes{'L', 2}, "failed", failed + "CGetLed wrong data:  failed. First character:2"},
        {"LED wrong letter", set->getLed, Bytes{'X', 1}, "failed", failed + "CGetLed failed. First character:88"},
        {"NAK", set->startBootloaderMode, kNak, "failed", failed + "CStartBootloaderMode failed. First character:21"},
        {"NAK ends a measurement", set->stopMeasurement, kNak, "done", ""},
        {"page size 0", set->getPageSize, Bytes{'S', 0}, "failed", failed + "CGetPageSize wrong data:  failed. First character:0"},
        {"page size 200", set->getPageSize, Bytes{'S', 200}, "failed",
         failed + "CGetPageSize wrong data:  failed. First character:200"},
        {"page size 128", set->getPageSize, Bytes{'S', 128}, "pageSize 128", ""},
        {"chassis with a hyphen", set->getChassisNumber, bytes("C1234-678"), "done", ""},
        {"chassis of another letter", set->getChassisNumber, bytes("X12345678"), "failed",
         failed + "CGetChassisNumber failed. First character:88"},
        {"version answered by another letter", set->getVersion, bytes("E0029"), "done", ""},
        {"version of no kind", set->getVersion, bytes("A0029"), "failed", failed + "CGetVersion failed. First character:65"},
        {"program word", set->readProgrammMemory, Bytes{0x12, 0x34}, "done", ""},
        {"program word swapped", set->readProgrammMemory, Bytes{0x34, 0x12}, "failed",
         failed + "CReadProgrammMemory failed. First character:52"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        left.answerAlways(row.answer);
        const std::size_t writes = left.writes().size();
        EXPECT_EQ(outcome(row.command), row.report);
        if (!row.error.empty()) {
            EXPECT_EQ(errorLine(), row.error);
        }
        // A wrong answer is normally sent for again until three sends are used up. Reading program
        // memory is the exception and fails after its first wrong word. The command is recognised
        // by its address, which works because the rows hold references into the set.
        const bool oneSend = row.report != "failed" || &row.command == &set->readProgrammMemory;
        EXPECT_EQ(left.writes().size(), writes + (oneSend ? 1 : 3));
    }
    // "C1234-678" was reported as done but stored as "Invalid", and the later answer with the
    // wrong letter did not change that. Likewise the failed "A0029" left the "0029" from the 'E'
    // answer in place.
    asl->run([&] {
        EXPECT_EQ(set->versions.getChassisNumber(0), "Invalid");
        EXPECT_EQ(set->versions.getApplicationVersion(0), "0029");
    });
    // Of the three wrong answers to the 'X' row, the first two are traced as information and only
    // the last as an error.
    EXPECT_EQ(count(TCSI::Level::Info, failed + "CGetLed failed. First character:88"), 2u);
}

// Walks the page size through its limits: 256 bytes are sent in full, an odd byte is left off, and
// an empty page or one of 258 bytes fails before anything is written.
TEST_F(CommandsTest, AFillBufferSendsWholeWordsAndFailsAtOnce)
{
    std::vector<std::uint8_t> data(256);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    CPage full(0x0040, data);
    CPage odd(0x0040, {1, 2, 3, 4, 5});
    CPage empty(0x0040, {});
    CPage tooBig(0x0040, std::vector<std::uint8_t>(258));
    // Fits only the full page: 256 bytes are 128 words, or 0x80, and 0x40 plus 0x80 gives the end
    // 0xC0.
    left.answerAlways(Bytes{0x80, 0x00, 0x40, 0x00, 0xC0});
    asl->run([&] { set->fillBuffer.setPage(&full); });
    EXPECT_EQ(outcome(set->fillBuffer), "done");
    const Bytes sent = left.writes().back();
    // Two leading bytes, the letter and the count, plus 256 data bytes make 258. The third byte is
    // already data, the 0 at index 0, and the last is data[255], 0xFF.
    ASSERT_EQ(sent.size(), 258u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), (Bytes{'M', 0x80, 0x00}));
    EXPECT_EQ(sent.back(), 0xFF);
    // Two words of five bytes; the answer for 128 words is wrong now, and not retried.
    asl->run([&] { set->fillBuffer.setPage(&odd); });
    EXPECT_EQ(outcome(set->fillBuffer), "failed");
    EXPECT_EQ(left.writes().back(), (Bytes{'M', 2, 1, 2, 3, 4}));
    // One write for the full page and one for the odd page: a failed fill buffer is not sent
    // again.
    EXPECT_EQ(left.writes().size(), 2u);
    for (CPage* page : {&empty, &tooBig}) {
        asl->run([&] { set->fillBuffer.setPage(page); });
        EXPECT_EQ(outcome(set->fillBuffer), "failed");
    }
    // Still two writes, so both pages were refused without a request reaching the foot.
    EXPECT_EQ(left.writes().size(), 2u);
}

// The page has two words from 0x40, so the one right answer is 2, 0x0040, 0x0042. The second and
// third cases agree within themselves, 0x40 + 3 = 0x43 and 0x41 + 2 = 0x43, and must still fail:
// the answer is compared with the page, not just checked for its own arithmetic. The last two miss
// the end by one on either side.
TEST_F(CommandsTest, AFillBufferAnswerMustNameTheCountTheStartAndTheEndOfThePage)
{
    CPage page(0x0040, {1, 2, 3, 4});
    const struct {
        Bytes answer;
        const char* outcome;
    } cases[] = {
        {{2, 0x00, 0x40, 0x00, 0x42}, "done"},
        {{3, 0x00, 0x40, 0x00, 0x43}, "failed"},  // another count
        {{2, 0x00, 0x41, 0x00, 0x43}, "failed"},  // another start
        {{2, 0x00, 0x40, 0x00, 0x43}, "failed"},  // another end
        {{2, 0x00, 0x40, 0x00, 0x41}, "failed"},
    };
    for (const auto& c : cases) {
        left.answerAlways(c.answer);
        asl->run([&] { set->fillBuffer.setPage(&page); });
        EXPECT_EQ(outcome(set->fillBuffer), c.outcome) << testing::PrintToString(c.answer);
    }
}

TEST_F(CommandsTest, XYDataStartsWithAZeroReportAfterItsReset)
{
    KmtLink& both = link(true);
    KmtCommandSet& pair = commands(both);
    // Each answer carries two signed 16-bit numbers, high byte first. 0xFFFE and 0x0005 are -2 and
    // 5 for the left foot; 0x0003 and 0xFFFF are 3 and -1 for the right.
    left.answerAlways(Bytes{'Z', 0xFF, 0xFE, 0x00, 0x05});
    right.answerAlways(Bytes{'Z', 0x00, 0x03, 0xFF, 0xFF});
    both.runner1.addCommand(&pair.getXYData, &client);
    // The first run gives two reports, the zeros and one in which the left pair is still 0 0. The
    // left foot's -2 5 shows up only in the report of the second run, although the left foot was
    // asked once in each.
    ASSERT_TRUE(client.waitFor(2));
    both.runner1.addCommand(&pair.getXYData, &client);
    ASSERT_TRUE(client.waitFor(3));
    EXPECT_EQ(client.reports(), (std::vector<std::string>{"xy 0 0 0 0", "xy 0 0 3 -1", "xy -2 5 3 -1"}));
    EXPECT_EQ(left.letters(), "ZZ");
}

TEST_F(CommandsTest, AResolutionIsTakenOnceItArrivedTheRequiredTimesInARow)
{
    // The four bytes after the letter are an IEEE 754 float, high byte first: 0x3F800000 is 1.0.
    left.answerAlways(Bytes{'K', 0x3F, 0x80, 0x00, 0x00});
    asl->run([&] { set->getResolutionX.reset(); });
    // The first answer differs from the zeros after the reset; two equal ones follow.
    EXPECT_EQ(outcome(set->getResolutionX), "resolution 0.000000");
    EXPECT_EQ(left.letters(), "KKK");
    asl->run([&] { EXPECT_FLOAT_EQ(set->versions.getResolutionX(0), 1.0F); });
    EXPECT_EQ(count(TCSI::Level::Info, "KMT-ResolutionX =0.000000"), 1u);

    // Answers that always differ give up after the maximum + 1, reset and are a wrong answer.
    std::uint8_t value = 0;
    // Counting up the last byte makes each answer differ from the one before, so no value ever
    // comes twice in a row.
    left.setAnswer([&value](const Bytes&) { return Bytes{'K', 0x3F, 0x80, 0x00, ++value}; });
    asl->run([&] { set->getResolutionX.reset(); });
    EXPECT_EQ(outcome(set->getResolutionX), "failed");
    // Three sends came from the first part. The nine new ones are three wrong answers, the usual
    // limit, each made of three sends that never agreed.
    EXPECT_EQ(left.writes().size(), 3u + 9u);
    EXPECT_EQ(errorLine(), "KMT-Command execution command CGetResolutionX failed. First character:0");
}

TEST_F(CommandsTest, ATwoSensorResolutionReportsTheSecondSensor)
{
    KmtLink& both = link(true);
    KmtCommandSet& pair = commands(both);
    left.answerAlways(Bytes{'Y', 0x3F, 0x80, 0x00, 0x00});
    right.answerAlways(Bytes{'Y', 0x40, 0x00, 0x00, 0x00});
    // The reset clears what the query remembers, so both feet start counting equal answers from
    // zero. 0x3F800000 is 1.0 for the left foot and 0x40000000 is 2.0 for the right.
    asl->run([&] { pair.getResolutionY.reset(); });
    both.runner1.addCommand(&pair.getResolutionY, &client);
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.last(), "resolution 2.000000");
    asl->run([&] {
        EXPECT_FLOAT_EQ(pair.versions.getResolutionY(0), 1.0F);
        EXPECT_FLOAT_EQ(pair.versions.getResolutionY(1), 2.0F);
    });
}

// The foot has no standing answer here, so each command waits until the test supplies one.
TEST_F(CommandsTest, CommandsRunOneAtATimeInTheOrderAdded)
{
    kmt->runner1.addCommand(&set->startBootloaderMode, &client);
    kmt->runner1.addCommand(&set->pageWrite, &client);
    kmt->runner1.addCommand(&set->startApplication, &client);
    for (std::size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(left.waitForWrites(n));
        // Settling before the count gives a command sent too early the chance to show up. Only
        // after the acknowledgement may the write count rise from n to n + 1.
        settle();
        EXPECT_EQ(left.writes().size(), n);
        left.supply(kAck);
        ASSERT_TRUE(client.waitFor(n));
    }
    EXPECT_EQ(left.letters(), "PmZ");
}

TEST_F(CommandsTest, TimeOutsAndWrongAnswersAreCountedApart)
{
    // Two time-outs, then two wrong answers, then the answer: every kind stays below three.
    int sends = 0;
    // An empty answer means the foot stays silent, which ends in a time-out. Sends 1 and 2 time
    // out, 3 and 4 get NAK and 5 is acknowledged. With one shared counter the third send would
    // already have given up.
    left.setAnswer([&sends](const Bytes&) {
        ++sends;
        return sends <= 2 ? Bytes{} : sends <= 4 ? kNak : kAck;
    });
    EXPECT_EQ(outcome(set->startBootloaderMode), "done");
    EXPECT_EQ(left.writes().size(), 5u);
    // The client hears only the final result; the four failed tries stay between runner and foot.
    EXPECT_EQ(client.reports(), std::vector<std::string>{"done"});
    EXPECT_EQ(count(TCSI::Level::Info, "KMT-Command execution:  Uart Timeout"), 2u);
    // Three time-outs give up.
    left.setAnswer([](const Bytes&) { return Bytes{}; });
    EXPECT_EQ(outcome(set->startBootloaderMode), "timeout");
    // Five sends from before plus three silent ones. The first two time-outs of a series are
    // traced as information, the one that gives up as an error.
    EXPECT_EQ(left.writes().size(), 8u);
    EXPECT_EQ(count(TCSI::Level::Error, "KMT-Command execution:  Uart Timeout"), 1u);
}

TEST_F(CommandsTest, AFullRingDropsNewCommandsAndLeavesTheRunningOneAlone)
{
    kmt->runner1.addCommand(&set->startBootloaderMode, &client);
    // Waiting for the first write makes sure the command has left the ring and is running. Only
    // then are all 16 entries free, so that 20 additions lose exactly 4.
    ASSERT_TRUE(left.waitForWrites(1));
    for (int i = 0; i < 20; ++i) kmt->runner1.addCommand(&set->pageWrite, &client);
    settle();
    EXPECT_EQ(count(TCSI::Level::Error, "CCommandRunner: command list full, command dropped"), 4u);
    // The standing answer serves the requests still to come. The running command's request went
    // out before it was set, so its acknowledgement has to be supplied separately.
    left.answerAlways(kAck);
    left.supply(kAck);
    // The running one and the 16 that waited; the 17th over the ring's life took entry 0 again.
    ASSERT_TRUE(client.waitFor(17));
    settle();
    EXPECT_EQ(client.reports().size(), 17u);
    EXPECT_EQ(left.letters(), "P" + std::string(16, 'm'));
}

// Covers a cancel while one command waits for its answer and another is queued. The queued 'm'
// must never reach the foot, and the late end of 'P' must not disturb the runner, which is already
// idle.
TEST_F(CommandsTest, CancellingDropsTheWaitingCommandsAndALateEndOfTheRunningOne)
{
    kmt->runner1.addCommand(&set->startBootloaderMode, &client);
    kmt->runner1.addCommand(&set->pageWrite, &client);
    ASSERT_TRUE(left.waitForWrites(1));
    kmt->runner1.deleteLastCommands();
    settle();
    asl->run([&] { EXPECT_TRUE(kmt->runner1.isIn(ASL::CCommandRunner::kIdle)); });
    // The cancelled command's answer still reaches its client; its end changes nothing.
    left.supply(kAck);
    ASSERT_TRUE(client.waitFor(1));
    settle();
    // Set only now, so that the late acknowledgement above is the only answer the cancelled
    // command can get.
    left.answerAlways(kAck);
    kmt->runner1.addCommand(&set->startApplication, &client);
    ASSERT_TRUE(client.waitFor(2));
    settle();
    EXPECT_EQ(left.letters(), "PZ");
    EXPECT_EQ(count(TCSI::Level::Info, "deleteLastCommands"), 1u);
    EXPECT_EQ(count(TCSI::Level::Info, "CCommandRunner: report of a command that is not running dropped"), 1u);
}

// Unlike the case before, the new command starts while the cancelled one is still waiting for its
// answer. Its read replaces the old one, so the single acknowledgement belongs to 'Z' and the
// cancelled command reports nothing.
TEST_F(CommandsTest, ACommandAfterACancelledOneThatStillWaitsTakesOverTheRead)
{
    kmt->runner1.addCommand(&set->startBootloaderMode, &client);
    ASSERT_TRUE(left.waitForWrites(1));
    kmt->runner1.deleteLastCommands();
    settle();
    kmt->runner1.addCommand(&set->startApplication, &client);
    ASSERT_TRUE(left.waitForWrites(2));
    settle();
    left.supply(kAck);
    ASSERT_TRUE(client.waitFor(1));
    settle();
    EXPECT_EQ(client.reports(), std::vector<std::string>{"done"});
    EXPECT_EQ(count(TCSI::Level::Warning, "CKMTReader::read while reading: the read under way is given up"), 1u);
    asl->run([&] { EXPECT_TRUE(kmt->runner1.isIn(ASL::CCommandRunner::kIdle)); });
}

// The count decides how much of the text is examined: "A 12" with 2 fails on the blank. A count of
// 0 and a null text are false as well. The two bytes 0xC3 0xA4 are one UTF-8 letter outside ASCII
// and do not pass.
TEST(KmtCommandTest, TextsAreLettersAndDigitsOnly)
{
    struct Row {
        const char* text;
        std::int32_t count;
        bool expected;
    };
    for (const Row& row : {Row{"AB12", 4, true}, Row{"AB-2", 4, false}, Row{"AB12", 0, false}, Row{"A 12", 2, false},
                           Row{nullptr, 3, false}, Row{"\xC3\xA4x", 2, false}, Row{"z9", 2, true}}) {
        EXPECT_EQ(ASL::CKmtCommand::isAlphanumeric(row.text, row.count), row.expected) << (row.text ? row.text : "null");
    }
}

}  // namespace

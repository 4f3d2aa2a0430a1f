/*
 * Checks the trace log, a file with one backup: buffering, rolling, reading back as records,
 * ticks, the raw dump and assertion records. A test lays out the files before start(), because the
 * new controller adds its sync record to what is there and may roll the log at once. Then post()
 * sends records through a log writer, and snapshot() or writeBuffer() brings the buffered ones to
 * the file. Reading, writing and dumping go through runOnTcs. The clock stands still, so stamps
 * are equal unless a test moves it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TraceTesting.h"
#include "framework/TCSI/CTraceWriter.h"
#include "serialisation/BTI/CByteArray.h"
#include "system/TCS/CLogController.h"
#include "system/TCS/CLogWriter.h"
#include "system/TCS/CTraceChannelAdmin.h"

namespace {

using namespace trace_testing;
using TCS::CLogController;
using TCS::CTraceRecord;
using testing_support::readFile;
using testing_support::writeFile;

// One record (stamp from the installed controller) with the items the function writes.
std::string record(std::uint32_t hashId, int level, int category,
                   const std::function<void(BTI::ITypedWriter&)>& items)
{
    std::string bytes;
    {
        TCSI::CTraceWriterPtr target(new SERI::CBinaryBufferWriter(bytes));
        {
            // No call closes the record: it is complete once this writer leaves its scope, which
            // must happen before the flush below. The 7 is the thread id given to each record made
            // here.
            TCSI::CTraceWriter writer(hashId, 7, level, category, target);
            items(writer);
        }
        target->flush();
    }
    return bytes;
}

// Uses the same channel, level 3 and category 1 as post(), so lines prepared in a file and lines
// posted later look alike.
std::string textRecord(const char* text)
{
    return record(TCS::traceChannel().getHashId(), 3, 1, [&](BTI::ITypedWriter& w) { w.writeCString(text); });
}

class CLogControllerTest : public TraceTest {
protected:
    void SetUp() override
    {
        TraceTest::SetUp();
        TCSI::setTraceController(&clock);
        // These values print as "12.034", the milliseconds padded to three digits, which is the
        // stamp the expected texts begin with.
        clock.seconds = 12;
        clock.milliseconds = 34;
    }
    CLogController& start()
    {
        log = &make<CLogController>(&admin, tcsThread);
        // Settling here lets a test look at the files straight after start(), as the rolling tests
        // do.
        settle();
        return *log;
    }
    std::vector<CTraceRecord> snapshot()
    {
        // The vector is captured by reference, so this relies on runOnTcs returning only after the
        // function has run.
        std::vector<CTraceRecord> records;
        runOnTcs([&] { log->readSnapshot(records); });
        return records;
    }
    void writeBuffer()
    {
        runOnTcs([&] { log->writeBuffer(); });
    }
    // A record through a log writer, as a connected-but-failing trace sends it.
    void post(const char* text)
    {
        {
            TCSI::CTraceWriterPtr writer(new TCS::CLogWriter(*log));
            // Declared after its target, the line is destroyed first and so ends the record while
            // the writer still exists. Both are gone before settle(), which therefore waits for a
            // whole record.
            TCSI::CTraceWriter line(TCS::traceChannel().getHashId(), 3, 1, writer);
            line.writeCString(text);
        }
        settle();
    }

    ClockController clock;
    TCS::CTraceChannelAdmin admin;
    CLogController* log = nullptr;
};

TEST_F(CLogControllerTest, FreshLogEndsWithTheSyncRecord)
{
    start();
    const std::vector<CTraceRecord> records = snapshot();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.back().getChannelName(), "TCS");
    EXPECT_EQ(records.back().getLevel(), 4);
    EXPECT_EQ(records.back().getCategory(), 8);
    EXPECT_EQ(records.back().getText(), "12.034 +-*lOgSyNc*-+");
    // The snapshot wrote the buffer: the file holds exactly that record.
    EXPECT_EQ(parse(readFile(logFile())).size(), 1u);
}

TEST_F(CLogControllerTest, EveryStartAddsASyncRecordAfterTheOldOnes)
{
    writeFile(logFile(), textRecord("before"));
    start();
    post("after");
    const std::vector<CTraceRecord> records = snapshot();
    // The old record comes first, then the sync record of this start, then the posted line: a
    // start appends and does not clear the log.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].getText(), "12.034 before");
    EXPECT_EQ(afterStamp(records[1].getText()), CLogController::syncMarker);
    EXPECT_EQ(records[2].getText(), "12.034 after");
}

TEST_F(CLogControllerTest, RecordsReachTheFileOnceTheBufferHolds1024Bytes)
{
    start();
    const std::string sync = log->makeRecord(1, 4, 8, CLogController::syncMarker);
    int posted = 0;
    // The cap ends the loop should the buffer never be written; 100 lines of 49 characters are far
    // more than the limit of 1024 bytes.
    while (readFile(logFile()).empty() && posted < 100) {
        post("a line of some fifty characters, more or less ...");
        ++posted;
    }
    const std::string bytes = readFile(logFile());
    EXPECT_GE(bytes.size(), CLogController::bufferLimit);
    // The buffer goes out with the record that takes it to the limit, so the file passes the limit
    // by less than one record, here under 100 bytes.
    EXPECT_LT(bytes.size(), CLogController::bufferLimit + 100);
    EXPECT_EQ(log->getBufferedSize(), 0u);
    // The extra record is the sync record, which was buffered at the start and went out with the
    // posted lines.
    EXPECT_EQ(parse(bytes).size(), static_cast<std::size_t>(posted) + 1);
}

TEST_F(CLogControllerTest, A131071ByteLogStaysAndRollsAtTheNextWrite)
{
    writeFile(backupFile(), "OLD");
    // Exactly the maximum, 131071 bytes, is still allowed, so the start leaves both files as they
    // are.
    const std::string full(CLogController::maximumLogSize, 'x');
    writeFile(logFile(), full);
    start();
    EXPECT_EQ(readFile(backupFile()), "OLD");
    EXPECT_EQ(readFile(logFile()).size(), full.size());
    writeBuffer();  // the sync record makes the log too big
    const std::string backup = readFile(backupFile());
    // The buffer is added to the log first and the whole file then becomes the backup. That is why
    // the backup begins with the old content, is longer than it, and no longer holds "OLD".
    EXPECT_EQ(backup.substr(0, full.size()), full);
    EXPECT_GT(backup.size(), full.size());
    EXPECT_EQ(readFile(logFile()), "");
}

TEST_F(CLogControllerTest, A131072ByteLogRollsAtOnceAndReplacesTheOldBackup)
{
    writeFile(backupFile(), "OLD");
    // One byte above the maximum is enough to roll during the start itself. The sync record is
    // still in the buffer then, so the log reads as empty.
    const std::string big(CLogController::maximumLogSize + 1, 'y');
    writeFile(logFile(), big);
    start();
    EXPECT_EQ(readFile(backupFile()), big);
    EXPECT_EQ(readFile(logFile()), "");
    post("new");
    const std::vector<CTraceRecord> records = snapshot();
    // The backup is no valid record; the log holds the sync record and the new line.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.back().getText(), "12.034 new");
}

TEST_F(CLogControllerTest, DamagedLengthResynchronisesAtTheNextSyncRecord)
{
    std::string damaged = textRecord("hello");
    // The length of the item "hello" is the two bytes before it.
    const std::size_t at = damaged.find("hello") - 2;
    // The length has its low byte first, so 60 and 0 make 60. The item now claims many more bytes
    // than its five letters and reaches into the records behind it.
    damaged[at] = 60;
    damaged[at + 1] = 0;
    const std::string sync = record(TCS::traceChannel().getHashId(), 4, 8,
                                    [](BTI::ITypedWriter& w) { w.writeCString(CLogController::syncMarker); });
    // The last record must be long: the false length has to end inside the file, so that the
    // reader meets a plausible item and not the end of the data.
    writeFile(logFile(), textRecord("first") + damaged + sync + textRecord("third, long enough to hold the damaged length"));
    start();
    const std::vector<CTraceRecord> records = snapshot();
    ASSERT_EQ(records.size(), 4u);  // first, damaged, third, the new start's sync record
    EXPECT_EQ(records[0].getText(), "12.034 first");
    EXPECT_EQ(records[1].getText().substr(0, 12), "12.034 hello");
    // The marker has 13 characters. The damaged text must end with it, which shows that reading
    // stopped there and took nothing from the third record.
    EXPECT_EQ(records[1].getText().substr(records[1].getText().size() - 13), CLogController::syncMarker);
    EXPECT_EQ(records[2].getText(), "12.034 third, long enough to hold the damaged length");
    EXPECT_EQ(afterStamp(records[3].getText()), CLogController::syncMarker);
}

TEST_F(CLogControllerTest, TruncatedFileStopsAtItsEnd)
{
    const std::string whole = textRecord("kept");
    const std::string cut = textRecord("cut off");
    // Eight bytes break the record off before its text begins.
    writeFile(logFile(), whole + cut.substr(0, 8));
    writeFile(backupFile(), whole);
    start();
    const std::vector<CTraceRecord> records = snapshot();
    ASSERT_EQ(records.size(), 3u);  // backup, log, then the sync record written behind the stub
    // The backup is read before the log. Only these two texts are compared, because the stray
    // bytes stand directly in front of the sync record.
    EXPECT_EQ(records[0].getText(), "12.034 kept");
    EXPECT_EQ(records[1].getText(), "12.034 kept");
}

// An item sequence and the text expected for it behind the stamp; the name identifies the case
// when it fails.
struct ItemCase {
    const char* name;
    std::function<void(BTI::ITypedWriter&)> items;
    std::string text;
};

TEST_F(CLogControllerTest, ItemsPrintAsTheSnapshotShowsThem)
{
    // Items are joined without separators, so -3 and 65535 print as "-365535". An unsigned short
    // keeps its value, while an unsigned long is shown as signed: 0xFFFFFFFF becomes -1.
    const std::vector<ItemCase> cases = {
        {"float infinity", [](BTI::ITypedWriter& w) { w.writeFloat(std::numeric_limits<float>::infinity()); }, " --NAN-- "},
        {"negative infinity", [](BTI::ITypedWriter& w) { w.writeFloat(-std::numeric_limits<float>::infinity()); }, " --NAN-- "},
        {"float", [](BTI::ITypedWriter& w) { w.writeFloat(2.25f); }, "2.250"},
        {"byte array", [](BTI::ITypedWriter& w) { w.writeByteArray(BTI::CByteArray(3)); },
         "[Smoked CByteArray...]"},
        {"bools", [](BTI::ITypedWriter& w) { w.writeBool(true).writeBool(false); }, "truefalse"},
        {"chars", [](BTI::ITypedWriter& w) { w.writeChar('a').writeUChar('b'); }, "ab"},
        {"null chars left out", [](BTI::ITypedWriter& w) { w.writeChar('\0').writeChar('a').writeUChar(0).writeUChar('b'); }, "ab"},
        {"long", [](BTI::ITypedWriter& w) { w.writeLong(-123456); }, "-123456"},
        {"unsigned long as signed", [](BTI::ITypedWriter& w) { w.writeULong(0xFFFFFFFFu); }, "-1"},
        {"shorts", [](BTI::ITypedWriter& w) { w.writeShort(-3).writeUShort(65535); }, "-365535"},
        {"double", [](BTI::ITypedWriter& w) { w.writeDouble(1.5); }, "1.500"},
        {"items without separators", [](BTI::ITypedWriter& w) { w.writeCString("x=").writeLong(4).writeCString(" us"); }, "x=4 us"},
    };
    std::string file;
    // The cases share one file, one record each, so record i belongs to case i and the sync record
    // of the start comes last.
    for (const ItemCase& c : cases) file += record(TCS::traceChannel().getHashId(), 3, 1, c.items);
    writeFile(logFile(), file);
    start();
    const std::vector<CTraceRecord> records = snapshot();
    ASSERT_EQ(records.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(records[i].getText(), "12.034 " + cases[i].text) << cases[i].name;
    }
}

TEST_F(CLogControllerTest, HugeDoublesAndUnknownTagsDoNotStopTheSnapshot)
{
    std::string odd = record(TCS::traceChannel().getHashId(), 3, 1, [](BTI::ITypedWriter& w) { w.writeDouble(-1e300); });
    // A byte above 11 in place of a tag is skipped.
    odd.insert(odd.size() - 1, 1, char(0x7F));
    // Both bytes go in just before the end tag, where the reader expects a tag. 0xF0 is negative
    // where char is signed, so a signed comparison with 11 would not catch it.
    odd.insert(odd.size() - 1, 1, char(0xF0));
    writeFile(logFile(), odd);
    start();
    const std::vector<CTraceRecord> records = snapshot();
    ASSERT_EQ(records.size(), 2u);
    const std::string text = afterStamp(records[0].getText());
    EXPECT_EQ(text.size(), 306u);  // "-1" and 300 digits, ".000"
    EXPECT_EQ(text.substr(text.size() - 4), ".000");
}

TEST_F(CLogControllerTest, RecordOfAVanishedChannelShowsQuestionMarks)
{
    std::uint32_t hash;
    {
        TCSI::CTraceChannel gone("GONE_CHANNEL", 3);
        // The hash outlives the channel, which is gone at the end of this block and can no longer
        // be found by the snapshot.
        hash = gone.getHashId();
    }
    writeFile(logFile(), record(hash, 2, 4, [](BTI::ITypedWriter& w) { w.writeCString("orphan"); }));
    start();
    const std::vector<CTraceRecord> records = snapshot();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].getChannelName(), "???");
    const std::string unknown(3, '?');  // thread 7 is unknown too
    EXPECT_EQ(records[0].getPrefix(), unknown + "/" + unknown + ">12.034 orphan");
}

TEST_F(CLogControllerTest, EachTickRecordCarriesTheTimeOfItsOwnWriting)
{
    start();
    // The sync record of the start does not count as logging; the first posted record switches it
    // on.
    EXPECT_FALSE(log->isLogging());
    post("first line");
    EXPECT_TRUE(log->isLogging());
    // The clock moves before each tick, so a stamp taken earlier would show. The two times lie 300
    // seconds apart, and the second keeps the 5 milliseconds, giving 612.005.
    clock.seconds = 312;
    clock.milliseconds = 5;
    tick(CLogController::tickPeriodMs / 10);
    settle();
    clock.seconds = 612;
    tick(CLogController::tickPeriodMs / 10);
    settle();
    const std::vector<CTraceRecord> records = snapshot();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].getText(), "312.005 tick(5min)");
    EXPECT_EQ(records[3].getText(), "612.005 tick(5min)");
    EXPECT_EQ(records[3].getCategory(), 8);
    EXPECT_EQ(records[3].getLevel(), 4);
}

TEST_F(CLogControllerTest, NoTickBeforeTheFirstRecord)
{
    start();
    // A full period passes with nothing posted, so the sync record must remain the only one.
    tick(CLogController::tickPeriodMs / 10);
    settle();
    EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(CLogControllerTest, DumpCopiesBackupThenLogRaw)
{
    // This is no valid record, so finding it unchanged in the dump shows that the bytes are copied
    // without being parsed.
    writeFile(backupFile(), "BACKUP-");
    start();
    std::string dumped;
    runOnTcs([&] {
        SERI::CBinaryBufferWriter writer(dumped);
        log->dumpTo(writer);
        writer.flush();
    });
    // The start left the sync record in the buffer, so its presence in the file means that the
    // dump wrote the buffer first.
    const std::string sync = readFile(logFile());
    ASSERT_FALSE(sync.empty());
    EXPECT_EQ(dumped, "BACKUP-" + sync);
    post("still logging after the dump");
    EXPECT_EQ(snapshot().back().getText(), "12.034 still logging after the dump");
}

TEST_F(CLogControllerTest, AssertionRecordIsWrittenAtOnce)
{
    start();
    runOnTcs([&] { log->recordAssertion(0x1234, "tcs/defaultconfig/ctracecontroller.cpp", 42); });
    // The file is read directly, since a snapshot would write the buffer itself and hide a missing
    // write. The buffered sync record goes out ahead of the assertion.
    const std::vector<CTraceRecord> records = parse(readFile(logFile()));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].getText(), "12.034 Assertion failed! (tcs/defaultconfig/ctracecontroller.cpp:42)");
    EXPECT_EQ(records[1].getLevel(), 1);
    EXPECT_EQ(records[1].getCategory(), 1);
}

TEST_F(CLogControllerTest, DestructionWritesWhatIsStillBuffered)
{
    // Created without make because the test deletes the log itself, on the thread that runOnTcs
    // uses.
    log = new CLogController(&admin, tcsThread);
    settle();
    post("last words");
    // Without these two checks the records might have reached the file earlier, and the test would
    // prove nothing about the destructor.
    ASSERT_GT(log->getBufferedSize(), 0u);
    EXPECT_TRUE(readFile(logFile()).empty());
    runOnTcs([&] { delete log; });
    log = nullptr;
    const std::vector<CTraceRecord> records = parse(readFile(logFile()));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(afterStamp(records[0].getText()), CLogController::syncMarker);
    EXPECT_EQ(records[1].getText(), "12.034 last words");
}

TEST_F(CLogControllerTest, UnopenableLogWarnsOnceAndDropsRecords)
{
    std::filesystem::create_directory(logFile());  // a folder where the file should be
    const std::string out = testing_support::captureStdout([&] {
        // The start runs inside the capture, so a warning it gives is counted together with those
        // of the later writes.
        start();
        post("dropped");
        writeBuffer();
        writeBuffer();
    });
    EXPECT_FALSE(log->hasLogFile());
    // The buffer is emptied even though nothing can be stored, so it cannot grow without end.
    EXPECT_EQ(log->getBufferedSize(), 0u);
    const std::string warning = "TCS/Warning/Default> logData.log cannot be opened";
    ASSERT_NE(out.find(warning), std::string::npos) << out;
    // Searching again from one character behind the first hit must find nothing: several failed
    // writes give one warning.
    EXPECT_EQ(out.find(warning, out.find(warning) + 1), std::string::npos) << out;
    EXPECT_TRUE(snapshot().empty());
}

}  // namespace

/*
 * Drives the log-to-file path end to end: lines written through the trace channel collect in the
 * controller under a file name, and a message sent by a script then puts them into files. The
 * fixture builds the controller, starts messaging and creates the sender, in that order. Work
 * passes between threads, so the helpers settle before a test looks at the entry count or the
 * disk. Entries leave the store once their file is written and stay when writing is refused or
 * fails. The tests read the results below a root folder that stands for drive V:.
 */
#include <gtest/gtest.h>

#include "TraceTesting.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/RecordingFileAccess.h"
#include "system/TCS/CLogToFileController.h"
#include "system/TCS/CMsgTCSEnableLogToFile.h"
#include "system/TCS/CMsgTCSWriteLogToFile.h"

namespace {

using namespace trace_testing;
using TCS::CLogToFileController;
using TCS::CMsgTCSEnableLogToFile;
using TCS::CMsgTCSWriteLogToFile;
using testing_support::readFile;

// Sends both messages from a script's thread.
struct Script : CMsgTCSWriteLogToFile::CMsgTCSWriteLogToFileSender, CMsgTCSEnableLogToFile::CMsgTCSEnableLogToFileSender {};

// Both bases of the sender have a send, so an unqualified call would be ambiguous; the tests name
// the base they mean.
class CLogToFileControllerTest : public TraceTest {
protected:
    void SetUp() override
    {
        TraceTest::SetUp();
        makeController();
        settle();
        ASSERT_NE(controller->getLogToFileController(), nullptr);
        MSGI::IMsgChannel::startMessaging();
        script = registered("SCRIPT", 20).getThread();
        scriptRunner = &make<thread_manager_testing::OnThread>(script);
        // The sender is constructed on the script's thread, not on the test's own, so this must
        // follow the registration of that thread.
        ASSERT_TRUE(scriptRunner->run([&] { sender = std::make_unique<Script>(); }));
        // The write does not create folders; without this one, each write to "logs" would fail
        // like the one to a missing folder.
        std::filesystem::create_directories(root / "logs");
    }
    void TearDown() override
    {
        // The sender goes first, while what the base fixture tears down still exists.
        sender.reset();
        TraceTest::TearDown();
    }
    CLogToFileController& files() { return *controller->getLogToFileController(); }
    // One call makes one line of the file. The stream is a temporary that ends with the statement,
    // and only after settling is the line sure to be counted.
    void line(const char* fileName, const char* text)
    {
        TCS::traceChannel().getLogStream(fileName)->writeCString(text);
        settle();
    }
    void writeLogs(const std::string& prefix, const std::string& fileName)
    {
        sender->CMsgTCSWriteLogToFile::CMsgTCSWriteLogToFileSender::send(prefix, fileName);
        settle();
        settle();
    }

    OXF::OMThread* script = nullptr;
    thread_manager_testing::OnThread* scriptRunner = nullptr;
    std::unique_ptr<Script> sender;
};

// The lines for a.txt and b.txt are interleaved on purpose: they must be sorted by file and keep
// their order within it. An entry count of 0 shows that written lines are taken out of the store.
TEST_F(CLogToFileControllerTest, EmptyFileNameWritesEveryFileWithCrLf)
{
    line("a.txt", "first a");
    line("b.txt", "only b");
    line("a.txt", "second a");
    writeLogs("V:\\logs", "");
    EXPECT_EQ(readFile(root / "logs" / "a.txt"), "first a\r\nsecond a\r\n");
    EXPECT_EQ(readFile(root / "logs" / "b.txt"), "only b\r\n");
    EXPECT_EQ(files().getEntryCount(), 0u);
}

// After the first write the count is 1, not 0, because the line for b.txt stays until its own file
// is asked for.
TEST_F(CLogToFileControllerTest, NamedFileWritesOnlyItsLines)
{
    line("a.txt", "for a");
    line("b.txt", "for b");
    writeLogs("logs", "a.txt");
    EXPECT_EQ(readFile(root / "logs" / "a.txt"), "for a\r\n");
    EXPECT_FALSE(std::filesystem::exists(root / "logs" / "b.txt"));
    EXPECT_EQ(files().getEntryCount(), 1u);
    writeLogs("logs", "b.txt");
    EXPECT_EQ(readFile(root / "logs" / "b.txt"), "for b\r\n");
}

// Each line's text is its own prefix, so a file's content tells which case wrote it. The empty
// prefix puts root.txt directly into the root with an empty line, hence just CR LF.
TEST_F(CLogToFileControllerTest, PrefixEndingInASlashGetsNoSecondOne)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"logs/", "slash.txt"}, {"logs\\", "backslash.txt"}, {"", "root.txt"}, {"logs\\deep\\..\\", "refused.txt"}};
    // The folder "deep" exists and "logs\deep\.." would still lie within the root, so the refusal
    // can only come from the ".." itself.
    std::filesystem::create_directories(root / "logs" / "deep");
    for (const auto& [prefix, name] : cases) {
        line(name.c_str(), prefix.c_str());
        writeLogs(prefix, name);
    }
    EXPECT_EQ(readFile(root / "logs" / "slash.txt"), "logs/\r\n");
    EXPECT_EQ(readFile(root / "logs" / "backslash.txt"), "logs\\\r\n");
    EXPECT_EQ(readFile(root / "root.txt"), "\r\n");
    EXPECT_EQ(files().getEntryCount(), 1u);  // ".." refused: its line waits
}

// The prefixes cover a foreign drive with either slash, an absolute path and climbing with "..".
// For example, "V:/logs/../.." goes down one level and up two, which ends beside the root. The
// same line is offered each time and must outlast each refusal.
TEST_F(CLogToFileControllerTest, PathsOutsideTheDataRootAreRefusedAndTheLinesStay)
{
    const std::vector<std::string> prefixes = {"C:/logs", "/tmp", "../outside", "V:/logs/../..", "c:\\windows"};
    line("evil.txt", "must not leave the root");
    for (const std::string& prefix : prefixes) {
        const std::string out = testing_support::captureStdout([&] { writeLogs(prefix, "evil.txt"); });
        // Two traces are expected per refusal: one from the log controller and one from the file
        // access below it.
        EXPECT_NE(out.find("TCS/Error/Default> Failed to create LogFile: "), std::string::npos) << prefix << out;
        EXPECT_NE(out.find("FSAWin32/Error"), std::string::npos) << prefix << out;
    }
    EXPECT_EQ(files().getEntryCount(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base), {}), 1) << "only the root is beside the root";
    // A folder that does not exist is no different.
    const std::string out = testing_support::captureStdout([&] { writeLogs("no/such/folder", "evil.txt"); });
    EXPECT_NE(out.find("Failed to create LogFile: no/such/folder/evil.txt"), std::string::npos) << out;
    // The line that survived five refusals and a missing folder is written once, with nothing
    // repeated.
    writeLogs("logs", "evil.txt");
    EXPECT_EQ(readFile(root / "logs" / "evil.txt"), "must not leave the root\r\n");
}

// A write that fails halfway must leave neither a partial file nor a shortened store. If the first
// line had already been taken out, the retry would produce a file with only the second.
TEST_F(CLogToFileControllerTest, LinesAreKeptUntilTheFileHoldingThemIsInPlace)
{
    line("kept.txt", "first");
    line("kept.txt", "second");
    // The installed file access is removed before the recording one replaces it. The new one works
    // on the same root, so the paths checked below stay the same.
    FSAI::IAbstractFactory::deleteInstance();
    FSAI::IAbstractFactory::setInstance(new testing_support::RecordingFileAccess(root));
    // "first" with CR LF is 7 bytes and both lines together are 15, so the limit lies between
    // them.
    testing_support::RecordingFileAccess::installed().writeLimit = 8;  // the second line fails
    const std::string out = testing_support::captureStdout([&] { writeLogs("logs", "kept.txt"); });
    EXPECT_NE(out.find("TCS/Error/Default> Failed to write LogFile: logs/kept.txt; its lines are kept"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(root / "logs" / "kept.txt"));
    EXPECT_EQ(files().getEntryCount(), 2u);

    // With the limit lifted, the same request succeeds and both lines appear in their original
    // order.
    testing_support::RecordingFileAccess::installed().writeLimit = -1;
    writeLogs("logs", "kept.txt");
    EXPECT_EQ(readFile(root / "logs" / "kept.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(files().getEntryCount(), 0u);
}

// The store holds 6000 entries. Writing 1 to 6001 pushes out 1, so the file begins with 2; the
// newest line is never the one dropped. The tail compared is 6 characters: four digits, CR and LF.
TEST_F(CLogToFileControllerTest, The6001stLineDropsTheOldest)
{
    for (int n = 1; n <= 6001; ++n) {
        TCS::traceChannel().getLogStream("many.txt")->writeLong(n);
    }
    settle();
    EXPECT_EQ(files().getEntryCount(), 6000u);
    writeLogs("logs", "many.txt");
    const std::string text = readFile(root / "logs" / "many.txt");
    EXPECT_EQ(text.substr(0, 3), "2\r\n");
    EXPECT_EQ(text.substr(text.size() - 6), "6001\r\n");
}

// The name is cut to 31 characters when the line is stored, but the requested name is not cut
// before comparing. Asking for the full name therefore finds nothing and leaves the entry; asking
// for the cut name writes it, under that cut name.
TEST_F(CLogToFileControllerTest, LongFileNamesAreMatchedByTheirCutName)
{
    line("a_file_name_longer_than_31_chars.txt", "cut");
    writeLogs("logs", "a_file_name_longer_than_31_chars.txt");
    EXPECT_EQ(files().getEntryCount(), 1u);
    writeLogs("logs", "a_file_name_longer_than_31_char");
    EXPECT_EQ(readFile(root / "logs" / "a_file_name_longer_than_31_char"), "cut\r\n");
}

// The flag is reported by both the channel and the controller, and it does not gate the store: a
// line written after disabling is still counted.
TEST_F(CLogToFileControllerTest, EnableSwitchesTheFlagButNotTheCollecting)
{
    EXPECT_FALSE(TCS::traceChannel().isLogging());
    sender->CMsgTCSEnableLogToFile::CMsgTCSEnableLogToFileSender::send(true);
    settle();
    EXPECT_TRUE(TCS::traceChannel().isLogging());
    EXPECT_TRUE(controller->isLogToFileEnabled());
    sender->CMsgTCSEnableLogToFile::CMsgTCSEnableLogToFileSender::send(false);
    settle();
    EXPECT_FALSE(TCS::traceChannel().isLogging());
    line("still.txt", "collected while disabled");
    EXPECT_EQ(files().getEntryCount(), 1u);
}

TEST_F(CLogToFileControllerTest, MessagesAreMadeByClassNameWithTheirAttributes)
{
    // Creation by name needs the classes registered first. The used counts then add up to 2, one
    // message from each pool.
    CMsgTCSWriteLogToFile::registerClass();
    CMsgTCSEnableLogToFile::registerClass();
    MMU::CRcPtr<MSGI::IMessage> write(MSGI::IMsgFactory::getInstance().create("CMsgTCSWriteLogToFile"));
    MMU::CRcPtr<MSGI::IMessage> enable(MSGI::IMsgFactory::getInstance().create("CMsgTCSEnableLogToFile"));
    ASSERT_FALSE(write.isNull());
    ASSERT_FALSE(enable.isNull());
    EXPECT_EQ(CMsgTCSWriteLogToFile::getPool().getUsedCount() + CMsgTCSEnableLogToFile::getPool().getUsedCount(), 2u);
    CMsgTCSWriteLogToFile filled("V:\\logs", "a.txt");
    std::string text;
    {
        SERI::CStringBufferWriter writer(text);
        SERI::CObj2XMLStreamer streamer(&writer);
        streamer.streamComplexType(filled);
        // The writer is flushed and destroyed before the text is searched, so no buffered output
        // is missing from it.
        writer.flush();
    }
    // The attribute holds one backslash; the raw string shows two because the streamer escapes it.
    const std::size_t prefix = text.find(R"(<FilePrefix>"V:\\logs"</FilePrefix>)");
    ASSERT_NE(prefix, std::string::npos) << text;
    EXPECT_LT(prefix, text.find(R"(<FileName>"a.txt"</FileName>)")) << text;
}

}  // namespace

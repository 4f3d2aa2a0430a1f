/*
 * Tests the trace writer that prints one console line. A CStdOutWriter holds the console lock from
 * construction to destruction and ends its line when it is destroyed, so lines of different
 * threads stay whole while one thread may nest them. The tests capture stdout and compare the
 * exact text, including prefixes and line ends. The last one checks that the lock outlasts its own
 * deletion while a line is still open.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"
#include "framework/TCSI/CStdOutWriter.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/UTIL/CCompletion.h"
#include "serialisation/BTI/CByteArray.h"

using TCSI::CTraceChannel;
using namespace testing_support;
namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

TEST(CStdOutWriterTest, ValuesAsTheConsoleStreamPrintsThem)
{
    TraceEnvironment env;
    const std::string out = captureStdout([] {
        TCSI::CStdOutWriter w;
        BTI::CByteArray a(2);
        a.getData()[0] = 'o';
        a.getData()[1] = 'k';
        // Nothing is put between values, so the spaces come from the writeChar calls. The first
        // four run together as -3, 65535, -2147483648 and 4294967295.
        w.writeShort(-3).writeUShort(65535).writeLong(INT32_MIN).writeULong(4294967295u);
        // Floating-point values get six significant digits, so 1234567.0 turns into 1.23457e+06.
        w.writeChar(' ').writeFloat(1.0f / 3.0f).writeChar(' ').writeDouble(1234567.0).writeChar(' ');
        w.writeBool(true).writeBool(false).writeUChar('|').writeByteArray(a).writeString("s");
        w.writeCString("c");
        EXPECT_EQ(w.writeRaw("raw", 3), 3);
    });
    // The newline at the end comes from the writer's destruction when the lambda returns.
    EXPECT_EQ(out, "-365535-21474836484294967295 0.333333 1.23457e+06 10|okscraw\n");
}

TEST(CStdOutWriterTest, LineWithoutItemsIsThePrefixAlone)
{
    TraceEnvironment env;
    CTraceChannel channel("PLA", Level::Info);
    const std::string out = captureStdout([&] { QEL_TRACE(channel, Level::Info, Category::In); });
    EXPECT_EQ(out, "PLA/Info/In> \n");
}

TEST(CStdOutWriterTest, FlushInTheMiddleEndsTheConsoleLine)
{
    TraceEnvironment env;
    CTraceChannel channel("PLA", Level::Info);
    const std::string out = captureStdout([&] {
        TCSI::CTraceWriterPtr w = channel.getStream(Level::Info, Category::In);
        w->writeCString("first");
        // flush() ends the line, but the prefix is not written again for the text that follows.
        w->flush();
        w->writeCString("second");
    });
    EXPECT_EQ(out, "PLA/Info/In> first\nsecond\n");
}

TEST(CStdOutWriterTest, NestedLinesOnOneThreadDoNotDeadlock)
{
    TraceEnvironment env;
    CTraceChannel channel("PLA", Level::Info);
    const std::string out = captureStdout([&] {
        TCSI::CTraceWriterPtr outer = channel.getStream(Level::Info, Category::In);
        outer->writeCString("outer");
        // outer still holds the console lock, so the same thread must be able to take it again.
        // The inner line ends first, which leaves outer's newline to make the second one.
        QEL_TRACE(channel, Level::Info, Category::Out, "inner");
    });
    EXPECT_EQ(out, "PLA/Info/In> outerPLA/Info/Out> inner\n\n");
}

TEST(CStdOutWriterTest, LinesOfManyThreadsStayWhole)
{
    TraceEnvironment env;
    CTraceChannel channel("MT", Level::Info);
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    const std::string out = captureStdout([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&channel, t] {
                for (int i = 0; i < kLines; ++i) {
                    // Thread 3 writes 40 times 'd'. The line is built from many pieces, so another
                    // thread cutting in would break the pattern.
                    QEL_TRACE(channel, Level::Warning, Category::Processing, "thread ", std::int32_t(t),
                              " line ", std::int32_t(i), " ", std::string(40, char('a' + t)), " end");
                }
            });
        }
        for (auto& th : threads) th.join();
    });
    std::istringstream lines(out);
    // One letter and 39 repeats of it make up the 40; a mix of two threads' letters cannot match.
    const std::regex shape(R"(MT/Warning/Processing> thread (\d) line (\d+) ([a-h])\3{39} end)");
    std::set<std::pair<int, int>> seen;
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << "broken line: " << line;
        EXPECT_EQ(m[3].str()[0], char('a' + std::stoi(m[1].str())));
        seen.emplace(std::stoi(m[1].str()), std::stoi(m[2].str()));
    }
    EXPECT_EQ(count, kThreads * kLines);
    // With 8000 lines in total and 8000 distinct pairs of thread and line number, none is lost and
    // none is printed twice.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

// The lock goes when the last trace channel does, which at the process's end may be while
// another thread is still writing a console line: that line keeps the lock, and a line
// begun meanwhile still waits for it.
TEST(CStdOutWriterTest, ALineBeingWrittenKeepsTheConsoleLockThroughItsDeletion)
{
    UTIL::CCompletion opened, close, secondOpened;
    testing_support::captureStdout([&] {
        std::thread first([&] {
            TCSI::CStdOutWriter line;
            opened.signal();
            close.wait();
        });
        // The first line must hold the lock before it is deleted, or the test would not meet the
        // case it is for.
        opened.wait();
        TCSI::CStdOutWriter::deleteConsoleLock();
        std::thread second([&] {
            TCSI::CStdOutWriter line;
            secondOpened.signal();
        });
        // This gives the second thread time to open its line wrongly. On a slow machine the check
        // may miss that, but it cannot fail without cause.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(secondOpened.isDone()) << "two console lines at once";
        // Only now may the first line end; its destruction releases the lock on which the second
        // thread waits.
        close.signal();
        first.join();
        secondOpened.wait();
        second.join();
    });
}

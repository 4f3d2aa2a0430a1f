/*
 * Checks behaviour that the streamers share: the fixed-point conversion, the state that blocks
 * further writing, the error reports with their replaceable handlers, and the limit on string
 * length. The streamers run over readers and writers on in-memory strings, and the tests compare
 * bytes, states or captured trace output. Handlers are process-wide, so tests that install one, or
 * that expect a failed check, do it in a child process where the change cannot reach other tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CObj2XMLENVStreamer.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CSContext.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/CStreamingError.h"
#include "serialisation/SERI/TraceChannel.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;
using testing_support::captureStdout;
using testing_support::hex;

namespace {

class IStreamerTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

// Builds the expected bytes with the real writer, so the tests need not spell out how a double is
// laid out.
std::string doubleBytes(double d)
{
    std::string bytes;
    SERI::CBinaryBufferWriter w(bytes);
    w.writeDouble(d);
    w.flush();
    return bytes;
}

// Records both arguments in one number: the position, plus 1000 if a name was passed. Position 5
// without a name gives 5, position 9 with one gives 1009.
int s_handled = 0;
void handler(int position, const char* name)
{
    s_handled = position + (name ? 1000 : 0);
}

}  // namespace

TEST_F(IStreamerTest, FixedPointTravelsAsADoubleOf2048ths)
{
    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    SERI::CObj2ByteStream out(&writer);
    // 3072 / 2048 = 1.5, so the stream must hold the double 1.5.
    out.writeFixedPoint(SERI::CFixedPoint{3072});
    writer.flush();
    EXPECT_EQ(hex(bytes), hex(doubleBytes(1.5)));

    // Reading multiplies by 2048 and cuts towards zero: -0.0009 gives -1.84 and becomes -1, while
    // -0.0004 gives -0.82 and becomes 0. Values beyond the 32-bit range end at its limits instead
    // of overflowing.
    const struct {
        double value;
        std::int32_t raw;
    } cases[] = {{1.5, 3072}, {-0.0009, -1}, {-0.0004, 0}, {-1.0, -2048}, {1e300, INT32_MAX}, {-1e300, INT32_MIN}};
    for (const auto& c : cases) {
        const std::string in = doubleBytes(c.value);
        SERI::CBinaryBufferReader reader(in.data(), 8);
        SERI::CByteStream2Obj streamer(&reader);
        // 99 is none of the expected results, so a read that stores nothing fails the comparison.
        SERI::CFixedPoint fixed{99};
        streamer.readFixedPoint(fixed);
        EXPECT_EQ(fixed.raw, c.raw) << c.value;
    }
}

TEST_F(IStreamerTest, WritingIsSkippedOnceTheStateIsNotGood)
{
    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    SERI::CObj2ByteStream streamer(&writer);
    // Any state other than good must block both entry points below, and neither may overwrite the
    // 3.
    streamer.setState(3);
    CGolden golden;
    streamer.streamComplexType(golden);
    streamer.streamSerializable(golden);
    writer.flush();
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(streamer.getState(), 3);
}

TEST_F(IStreamerTest, BadFormatAndReadWriteReports)
{
    // A given name is put in front of the message with a colon; a null name drops that prefix and
    // leaves the rest unchanged.
    const std::string out = captureStdout([] {
        SERI::CStreamingError::badFormat(17, "Speed");
        SERI::CStreamingError::badFormat(3, nullptr);
        SERI::CStreamingError::readWriteError(5, nullptr);
        SERI::CStreamingError::readWriteError(6, "Name");
    });
    EXPECT_EQ(out,
              "SERI/Warning/Default> Speed : BadFormat Error during streaming at position 17\n"
              "SERI/Warning/Default> BadFormat Error during streaming at position 3\n"
              "SERI/Warning/Default> ReadWrite Error during streaming at position 5\n"
              "SERI/Warning/Default> Name : ReadWrite Error during streaming at position 6\n");
}

TEST_F(IStreamerTest, ReportsStaySilentBelowWarning)
{
    SERI::traceChannel().setLevel(TCSI::Level::Error);
    const std::string out = captureStdout([] { SERI::CStreamingError::badFormat(17, "Speed"); });
    // The channel is shared, so the raised level has to be taken back or later tests would miss
    // the warnings they expect.
    SERI::traceChannel().resetLevel();
    EXPECT_EQ(out, "");
}

TEST_F(IStreamerTest, AnInstalledHandlerTakesTheReport)
{
    // The handler runs in the child process, where its change to s_handled is invisible to the
    // parent. The exit code carries the result back.
    EXPECT_EXIT(
        {
            SERI::CStreamingError::setReadWriteHandler(&handler);
            SERI::CStreamingError::readWriteError(5, nullptr);
            std::exit(s_handled == 5 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            SERI::CStreamingError::setBadFormatHandler(&handler);
            SERI::CStreamingError::badFormat(9, "x");
            std::exit(s_handled == 1009 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A handler can be installed once. The second call fails even though it passes the same function,
// and the pattern ties the failure to the source file that makes the check.
TEST_F(IStreamerTest, SecondOrNullHandlerIsAFailedCheck)
{
    // Without a controller the failed check reports on stderr.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            SERI::CStreamingError::setReadWriteHandler(&handler);
            SERI::CStreamingError::setReadWriteHandler(&handler);
        },
        "Assertion failed!.*CStreamingError.cpp");
    // Null is refused even as the first handler.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            SERI::CStreamingError::setBadFormatHandler(nullptr);
        },
        "Assertion failed!.*CStreamingError.cpp");
}

TEST_F(IStreamerTest, PlainContextForwardsAndAnswersTheDefaults)
{
    SERI::CSContext context;
    EXPECT_EQ(context.getFormat(), 0);
    EXPECT_FALSE(context.hasElement("Speed"));
    // A context cannot be given a null streamer. The controller is removed first so that the
    // report goes to stderr, where the death test looks for it.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            context.setStreamer(nullptr);
        },
        "Assertion failed!.*CSContext.cpp");
}

namespace {

// The item written by Writer and read back by Reader; answers the reader's state.
template <class Writer, class Reader>
int throughText(const CFixItem& written, CFixItem& read)
{
    std::string text;
    {
        SERI::CStringBufferWriter w(text);
        Writer out(&w);
        // streamComplexType takes a non-const object, so the const input is copied first.
        CFixItem copy = written;
        out.streamComplexType(copy);
        w.flush();
    }
    // A file of the XMLENV form holds its objects in the element "root".
    if constexpr (std::is_same_v<Writer, SERI::CObj2XMLENVStreamer>) text = "<root>" + text + "</root>";
    // The reader gets a pointer into text, so the wrapping above must be finished before it is
    // built.
    SERI::CStringBufferReader r(text.data(), static_cast<std::int32_t>(text.size()));
    Reader in(&r);
    in.streamComplexType(read);
    return in.getState();
}

}  // namespace

TEST_F(IStreamerTest, StringsFromTextLongerThanABinaryStreamCarriesAreRefused)
{
    using Read = int (*)(const CFixItem&, CFixItem&);
    const std::pair<const char*, Read> forms[] = {
        {"XMLENV", &throughText<SERI::CObj2XMLENVStreamer, SERI::CXMLENV2ObjStreamer>},
        {"object XML", &throughText<SERI::CObj2XMLStreamer, SERI::CXML2ObjStreamer>},
        {"text", &throughText<SERI::CObj2StringStreamer, SERI::CString2ObjStreamer>},
    };
    for (const auto& [name, form] : forms) {
        SCOPED_TRACE(name);
        // A structured binding cannot be captured by a lambda in C++17, so the function pointer is
        // copied into an ordinary variable for the capture below.
        const Read through = form;
        // 65535 is the largest unsigned 16-bit value. A string of that length must pass whole, and
        // the one below, a single byte longer, must be refused.
        CFixItem longest(1, std::string(65535, 'x'));
        CFixItem read(0, "before");
        EXPECT_EQ(through(longest, read), SERI::IStreamer::kStateGood);
        EXPECT_EQ(read.tag, longest.tag);

        CFixItem tooLong(1, std::string(65536, 'y'));
        // The first round trip overwrote the tag. It is set again to show that a refused string
        // leaves the old value in place.
        read.tag = "before";
        int state = 0;
        const std::string out = captureStdout([&] { state = through(tooLong, read); });
        EXPECT_EQ(state, SERI::IStreamer::kStateBadFormat);
        EXPECT_EQ(read.tag, "before");
        EXPECT_NE(out.find("SERI/Error/Default> a string of 65536 bytes is refused"), std::string::npos) << out;
    }
}

TEST_F(IStreamerTest, AStringTooLongForTheBinaryStreamEndsItInState2)
{
    // Here the limit is met while writing, so the writing streamer itself ends in the read/write
    // error state. The text forms above report bad format from the reading side.
    CFixItem item(1, std::string(70000, 'z'));
    std::string bytes;
    SERI::CBinaryBufferWriter w(bytes);
    SERI::CObj2ByteStream out(&w);
    // The trace output is captured and dropped, since only the state matters here.
    captureStdout([&] { out.streamComplexType(item); });
    EXPECT_EQ(out.getState(), SERI::IStreamer::kStateReadWriteError);
}

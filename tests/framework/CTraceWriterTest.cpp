/*
 * Pins down the bytes of a trace record. A record is a ten-byte header, a time stamp taken from
 * the installed controller, items that each start with a type byte, and a closing 11; numbers are
 * little-endian. The writer completes the record when it is released, so the tests put it in an
 * inner block and take the records from the fake controller only after that block.
 */
#include <gtest/gtest.h>

#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/TCSI/CTraceWriter.h"
#include "serialisation/BTI/CByteArray.h"

using TCSI::CTraceChannel;
using namespace testing_support;
namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

namespace {

std::string header(std::uint32_t hash, int level, int category, std::uint32_t thread)
{
    return le32(hash) + bytes({level, category}) + le32(thread);
}

// The time-stamp item of the fake controller's clock: 12 s 34 ms.
const std::string kStamp = bytes({4, 7, 0}) + "12.034 ";

}  // namespace

TEST(CTraceWriterTest, RecordWithAnItemOfEachType)
{
    TraceEnvironment env;
    env.controller.connected = true;
    CTraceChannel channel("TCS", Level::Info);
    // The header carries the id of the writing thread, so it is read on the thread that writes
    // below.
    const std::uint32_t thread = OXF::getOSFactory()->getCurrentThreadId();
    {
        TCSI::CTraceWriterPtr w = channel.getStream(Level::Warning, Category::Processing);
        BTI::CByteArray a(3);
        a.getData()[0] = 0xAA; a.getData()[1] = 0xBB; a.getData()[2] = 0xCC;
        w->writeBool(true);
        w->writeByteArray(a);
        w->writeRaw("xyz", 3);
        w->writeChar('c');
        w->writeUChar(0xF0);
        w->writeString("ab");
        w->writeCString("q");
        w->writeDouble(1.5);
        w->writeFloat(1.5f);
        w->writeLong(1);
        w->writeShort(-2);
        w->writeULong(0x01020304u);
        w->writeUShort(0xBEEF);
        EXPECT_EQ(w->writeBytes("k", 1), 1);
    }
    const auto records = env.controller.takeRecords();
    ASSERT_EQ(records.size(), 1u);
    // Raw blocks and byte arrays share type 1 and differ only in the width of the length. Both
    // string calls give type 4. The double 1.5 is 0x3FF8000000000000, hence F8 3F at the end, and
    // the short -2 is 0xFFFE, stored as FE FF.
    const std::string expected = header(0x0EB1B1BC, 3, 8, thread) + kStamp
        + bytes({0, 1, 0})                              // bool
        + bytes({1, 3, 0, 0xAA, 0xBB, 0xCC})            // byte array: 16-bit length
        + bytes({1}) + le32(3) + "xyz"                  // raw block: 32-bit length
        + bytes({2, 'c'})
        + bytes({3, 0xF0})
        + bytes({4, 2, 0, 'a', 'b'})
        + bytes({4, 1, 0, 'q'})
        + bytes({5, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})
        + bytes({6, 0, 0, 0xC0, 0x3F})
        + bytes({7, 1, 0, 0, 0})
        + bytes({8, 0xFE, 0xFF})
        + bytes({9, 4, 3, 2, 1})
        + bytes({10, 0xEF, 0xBE})
        + bytes({1}) + le32(1) + "k"
        + bytes({11});
    EXPECT_EQ(hex(records[0]), hex(expected));
}

TEST(CTraceWriterTest, RecordWithoutItemsAndWithAnotherThreadId)
{
    TraceEnvironment env;
    env.controller.connected = true;
    { TCSI::CTraceWriter w(0x11223344u, 0xFFFFu, Level::FatalError, Category::Default, env.controller.getWriter()); }
    const auto records = env.controller.takeRecords();
    ASSERT_EQ(records.size(), 1u);
    // An empty record still has its frame: 10 bytes of header, 10 of time stamp and the closing
    // 11, so 21 bytes.
    EXPECT_EQ(hex(records[0]), hex(header(0x11223344u, 1, 1, 0xFFFF) + kStamp + bytes({11})));
}

TEST(CTraceWriterTest, WithoutControllerTheRecordHasNoTimeStamp)
{
    TraceEnvironment env(false);
    testing_support::FakeTraceController target;
    { TCSI::CTraceWriter w(1, 2, Level::Info, Category::In, target.getWriter()); }
    const auto records = target.takeRecords();
    ASSERT_EQ(records.size(), 1u);
    // The target receives the record without being installed, but the stamp needs an installed
    // controller, so only header and closing byte remain.
    EXPECT_EQ(hex(records[0]), hex(header(1, 4, 2, 2) + bytes({11})));
}

TEST(CTraceWriterDeathTest, FlushBeforeTheEndIsAFailedCheck)
{
    TraceEnvironment env;
    env.controller.connected = true;
    // The statement runs in a child process, so taking the controller out there leaves this
    // process's controller in place.
    EXPECT_DEATH(
        {
            TCSI::CTraceWriter w(1, 2, Level::Info, Category::In, env.controller.getWriter());
            TCSI::setTraceController(nullptr);  // the check then reports on stderr
            w.flush();
        },
        "Assertion failed!");
}

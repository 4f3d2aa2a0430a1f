/*
 * Checks the bytes that typed writes produce and when they arrive in the target string. Small
 * values are first staged inside the writer; a full stage, a raw write, flush or the destructor
 * moves them to the target. A callback may be told once the target has reached a threshold, but
 * flush and the destructor do not call it. The target and the callback are used by the writer up
 * to its destruction, so the tests declare them before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/IStringBufferCB.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using SERI::CBinaryBufferWriter;

namespace {

// Goes through unsigned char so that bytes from 0x80 up compare as 128 to 255: 0xFE gives 254,
// where a signed char would give -2.
std::vector<int> bytesOf(const std::string& s)
{
    return std::vector<int>(reinterpret_cast<const unsigned char*>(s.data()),
                            reinterpret_cast<const unsigned char*>(s.data()) + s.size());
}

struct Counter : SERI::IStringBufferCB {
    void onThreshold() override { ++calls; }
    int calls = 0;
};

}  // namespace

TEST(CBinaryBufferWriterTest, EncodesEachTypeLittleEndian)
{
    // Each case gets a writer of its own. The lambdas capture nothing, so they convert to the
    // plain function pointer, and the expected bytes include the two-byte length in front of
    // strings and arrays.
    const struct {
        const char* name;
        void (*write)(CBinaryBufferWriter&);
        std::vector<int> bytes;
    } cases[] = {
        {"bool true", [](CBinaryBufferWriter& w) { w.writeBool(true); }, {0x01, 0x00}},
        {"bool false", [](CBinaryBufferWriter& w) { w.writeBool(false); }, {0x00, 0x00}},
        {"long 1", [](CBinaryBufferWriter& w) { w.writeLong(1); }, {0x01, 0x00, 0x00, 0x00}},
        {"long -2", [](CBinaryBufferWriter& w) { w.writeLong(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"ulong", [](CBinaryBufferWriter& w) { w.writeULong(0x12345678u); }, {0x78, 0x56, 0x34, 0x12}},
        {"short", [](CBinaryBufferWriter& w) { w.writeShort(-3); }, {0xFD, 0xFF}},
        {"ushort", [](CBinaryBufferWriter& w) { w.writeUShort(0xABCD); }, {0xCD, 0xAB}},
        {"char", [](CBinaryBufferWriter& w) { w.writeChar('A'); }, {0x41}},
        {"uchar", [](CBinaryBufferWriter& w) { w.writeUChar(0xFF); }, {0xFF}},
        {"float 1.5", [](CBinaryBufferWriter& w) { w.writeFloat(1.5f); }, {0x00, 0x00, 0xC0, 0x3F}},
        {"double 1.5", [](CBinaryBufferWriter& w) { w.writeDouble(1.5); },
         {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"string ab", [](CBinaryBufferWriter& w) { w.writeString("ab"); }, {0x02, 0x00, 0x61, 0x62}},
        {"empty string", [](CBinaryBufferWriter& w) { w.writeString(""); }, {0x00, 0x00}},
        {"c string", [](CBinaryBufferWriter& w) { w.writeCString("xyz"); }, {0x03, 0x00, 'x', 'y', 'z'}},
        {"byte array", [](CBinaryBufferWriter& w) {
             BTI::CByteArray a(3);
             a.getData()[0] = 1; a.getData()[1] = 2; a.getData()[2] = 3;
             w.writeByteArray(a);
         }, {0x03, 0x00, 1, 2, 3}},
        {"empty byte array", [](CBinaryBufferWriter& w) { w.writeByteArray(BTI::CByteArray()); }, {0x00, 0x00}},
    };
    for (const auto& c : cases) {
        std::string target;
        {
            // The inner scope ends the writer, whose destructor moves the staged bytes to target
            // before they are compared.
            CBinaryBufferWriter w(target);
            c.write(w);
        }
        EXPECT_EQ(bytesOf(target), c.bytes) << c.name;
    }
}

TEST(CBinaryBufferWriterTest, StagesValuesUntilFlushAndKeepsWriteOrder)
{
    std::string target;
    CBinaryBufferWriter w(target);
    w.writeLong(7);
    EXPECT_TRUE(target.empty());
    // The position counts staged bytes too: it is 4 while the target is still empty.
    EXPECT_EQ(w.getCurrentPos(), 4);
    w.writeRaw("RAW", 3);  // moves staged bytes first, so order is kept
    w.writeShort(1);
    w.flush();
    EXPECT_EQ(bytesOf(target), (std::vector<int>{7, 0, 0, 0, 'R', 'A', 'W', 1, 0}));
    // 4 bytes of the long, 3 raw and 2 of the short make 9, and flushing does not change the sum.
    EXPECT_EQ(w.getCurrentPos(), 9);
    EXPECT_EQ(w.writeRaw("x", 0), 0);
    EXPECT_EQ(w.getCurrentPos(), 9);
}

TEST(CBinaryBufferWriterTest, ThresholdCallbackOnStageOutAndRawWritesOnly)
{
    std::string target;
    Counter cb;
    {
        CBinaryBufferWriter w(target, &cb, 1000);
        // 249 longs stage 996 bytes; the stage-out at 496 leaves the target below 1000.
        for (int i = 0; i < 249; ++i) w.writeLong(i);
        EXPECT_EQ(cb.calls, 0);
        w.flush();  // reaches 996 without notify
        EXPECT_EQ(cb.calls, 0);
        // 996 + 4 is exactly 1000, so reaching the threshold is enough to notify; it need not be
        // passed.
        w.writeRaw("abcd", 4);  // 1000: notify
        EXPECT_EQ(cb.calls, 1);
        // The target was not drained and is still above the threshold, so a further raw write
        // notifies again.
        w.writeRaw("e", 1);
        EXPECT_EQ(cb.calls, 2);
        w.writeLong(1);  // staged only
        EXPECT_EQ(cb.calls, 2);
    }
    EXPECT_EQ(cb.calls, 2) << "the destructor flushes without notify";
    // 996 + 4 + 1 bytes were in the target, and the destructor adds the 4 of the last long.
    EXPECT_EQ(target.size(), 1005u);
}

TEST(CBinaryBufferWriterTest, CallbackIsNotReentered)
{
    struct Reentrant : SERI::IStringBufferCB {
        void onThreshold() override
        {
            ++calls;
            // The target already holds 3 bytes against a threshold of 2, so this nested write
            // meets the condition as well. Its bytes must still be kept, but calls must stay at 1.
            writer->writeRaw("zz", 2);  // would notify again if re-entered
        }
        CBinaryBufferWriter* writer = nullptr;
        int calls = 0;
    } cb;
    std::string target;
    CBinaryBufferWriter w(target, &cb, 2);
    // The writer needs the callback in its constructor and the callback needs the writer, so this
    // link is made afterwards and before the first write.
    cb.writer = &w;
    w.writeRaw("abc", 3);
    EXPECT_EQ(cb.calls, 1);
    EXPECT_EQ(target, "abczz");
}

TEST(CBinaryBufferWriterTest, ACallbackThatDrainsTheTargetGetsEveryStagedByteOnce)
{
    // The file writer's way: on the threshold, flush the writer and take the target away.
    struct Drain : SERI::IStringBufferCB {
        void onThreshold() override
        {
            // Called while the writer is moving its stage to the target. If the stage were not yet
            // marked empty at this point, the flush would append the same bytes a second time.
            writer->flush();
            drained += *target;
            target->clear();
        }
        CBinaryBufferWriter* writer = nullptr;
        std::string* target = nullptr;
        std::string drained;
    } cb;
    std::string target;
    {
        CBinaryBufferWriter w(target, &cb, 1000);
        cb.writer = &w;
        cb.target = &target;
        // The values wrap at 256, so byte i must be i % 256 and a lost or repeated block shows as
        // a shift in the check below.
        for (int i = 0; i < 2000; ++i) w.writeUChar(static_cast<unsigned char>(i));
    }
    // What the last callback did not take was put into target by the destructor, so the two
    // strings together hold the whole output in order.
    const std::string all = cb.drained + target;
    ASSERT_EQ(all.size(), 2000u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(static_cast<unsigned char>(all[i]), i % 256) << i;
}

TEST(CBinaryBufferWriterTest, AStringLongerThanItsLengthCanTellIsRefusedAsAWriteError)
{
    testing_support::TraceEnvironment trace;
    std::string target;
    CBinaryBufferWriter w(target);
    // 65535 is the largest length that two bytes can hold, so this string is still written whole.
    w.writeString(std::string(65535, 'x'));
    w.flush();
    EXPECT_EQ(target.size(), 2u + 65535u);
    EXPECT_TRUE(w.isOK());
    // In two bytes 65536 would wrap to 0 and a reader would take the text for the next values. The
    // writer therefore writes neither length nor text and turns isOK false.
    const std::string out = testing_support::captureStdout([&] { w.writeString(std::string(65536, 'y')); });
    w.flush();
    EXPECT_FALSE(w.isOK());
    EXPECT_EQ(target.size(), 2u + 65535u);
    EXPECT_NE(out.find("SERI/Error/Default> CBinaryBufferWriter::writeString: a string of 65536 bytes is refused"),
              std::string::npos)
        << out;
}

TEST(CBinaryBufferWriterTest, SetCurrentPosWarnsAndHasNoEffect)
{
    testing_support::TraceEnvironment trace;
    std::string target;
    CBinaryBufferWriter w(target);
    w.writeShort(1);
    const std::string out = testing_support::captureStdout([&] { w.setCurrentPos(0); });
    EXPECT_EQ(out, "SERI/Warning/Default> operation setCurrentPos in BinaryBufferWriter depreciated!\n");
    w.writeShort(2);
    w.flush();
    // The second short stands behind the first. Had the position moved to 0, it would have
    // replaced it.
    EXPECT_EQ(bytesOf(target), (std::vector<int>{1, 0, 2, 0}));
}

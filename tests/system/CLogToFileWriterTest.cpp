/*
 * Checks how the writer turns typed values into one line of text in a buffer of 512 bytes,
 * terminating zero included. Calls chain and append at the current position. An item that does not
 * fit is never cut: it is replaced by a notice or dropped, and later, shorter items may still be
 * added.
 */
#include <gtest/gtest.h>

#include <string>

#include "serialisation/BTI/CByteArray.h"
#include "support/ScopedOSService.h"
#include "system/TCS/CLogToFileWriter.h"

namespace {

using TCS::CLogToFileWriter;

struct CLogToFileWriterTest : ::testing::Test {
    // Declared before the writer, so it is in place when the writer is built and outlives it.
    ScopedOSService service;
    CLogToFileWriter writer{"line.txt", nullptr};
};

// Floats get two decimals and doubles six. The unsigned 0xFFFFFFFE comes out as -2, and booleans
// as 1 and 0, so the run "-7-2-2310" is -7, -2, -2, 3, 1, 0.
TEST_F(CLogToFileWriterTest, ItemsPrintAsTextWithoutSeparators)
{
    writer.writeCString("d=").writeFloat(1.005f).writeChar('\t').writeDouble(2.5).writeUChar(' ');
    writer.writeLong(-7).writeULong(0xFFFFFFFEu).writeShort(-2).writeUShort(3).writeBool(true).writeBool(false);
    writer.writeString(std::string("|end"));
    EXPECT_STREQ(writer.getText(), "d=1.00\t2.500000 -7-2-2310|end");
}

TEST_F(CLogToFileWriterTest, TextThatDoesNotFitBecomesBufferFullOrNothing)
{
    const std::string long500(500, 'a');
    writer.writeCString(long500.c_str());
    writer.writeCString(std::string(11, 'b').c_str());  // 500 + 11 + 0 still fits
    EXPECT_EQ(std::string(writer.getText()), long500 + std::string(11, 'b'));

    CLogToFileWriter second("x", nullptr);
    second.writeCString(std::string(498, 'c').c_str());
    second.writeCString("this does not fit");  // "Buffer full!" needs 13 bytes, 14 are left
    EXPECT_EQ(std::string(second.getText()), std::string(498, 'c') + "Buffer full!");
    second.writeCString("nor this");  // 2 bytes left: nothing
    second.writeString(std::string("xy"));  // dropped
    // After 498 characters and the 12 of the notice, 510 are used. "xy" needs 3 bytes with its
    // zero, "z" just the 2 that remain.
    second.writeString(std::string("z"));  // fits with its zero
    EXPECT_EQ(std::string(second.getText()), std::string(498, 'c') + "Buffer full!z");
}

TEST_F(CLogToFileWriterTest, NumberThatDoesNotFitIsDroppedButShorterItemsFollow)
{
    writer.writeCString(std::string(506, 'n').c_str());
    writer.writeLong(-1234567);  // 8 characters, 5 left
    writer.writeLong(42);
    writer.writeChar('!');
    // 506 and the two digits and "!" make 509 characters; the dropped number left no trace and no
    // notice.
    EXPECT_EQ(std::string(writer.getText()), std::string(506, 'n') + "42!");
    writer.writeChar('?');  // the last byte is the terminating zero
    EXPECT_EQ(std::string(writer.getText()).size(), 510u);
}

TEST_F(CLogToFileWriterTest, FileNameIsCutTo31Characters)
{
    CLogToFileWriter named("a_very_long_log_file_name_of_40_chars.txt", nullptr);
    EXPECT_STREQ(named.getFileName(), "a_very_long_log_file_name_of_40");
    // The file name is kept apart from the text, so it takes no room in the line.
    EXPECT_EQ(named.getCurrentPos(), 0);
    EXPECT_TRUE(named.isOK());
}

TEST_F(CLogToFileWriterTest, RawDataIsAProgrammingError)
{
    EXPECT_DEATH(writer.writeByteArray(BTI::CByteArray(2)), "Assertion failed!");
    EXPECT_DEATH(writer.writeBytes("ab", 2), "Assertion failed!");
}

}  // namespace

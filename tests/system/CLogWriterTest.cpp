/*
 * Follows a record from a log writer into the log controller, measured by how much the
 * controller's buffer grows. Values are encoded in binary, and the record is handed over by a
 * flush or when the last pointer to the writer goes.
 */
#include <gtest/gtest.h>

#include "TraceTesting.h"
#include "system/TCS/CLogController.h"
#include "system/TCS/CLogWriter.h"
#include "system/TCS/CTraceChannelAdmin.h"

namespace {

using namespace trace_testing;

class CLogWriterTest : public TraceTest {
protected:
    void SetUp() override
    {
        TraceTest::SetUp();
        TCSI::setTraceController(&clock);
        log = &make<TCS::CLogController>(&admin, tcsThread);
        settle();
        // The buffer size before the first record is the baseline that addedBytes subtracts.
        empty = log->getBufferedSize();
    }
    std::size_t addedBytes()
    {
        settle();
        return log->getBufferedSize() - empty;
    }

    ClockController clock;
    TCS::CTraceChannelAdmin admin;
    TCS::CLogController* log = nullptr;
    std::size_t empty = 0;
};

TEST_F(CLogWriterTest, ReleaseHandsTheEncodedValuesToTheLog)
{
    {
        TCSI::CTraceWriterPtr writer(new TCS::CLogWriter(*log));
        writer->writeULong(0x01020304).writeCString("ab");
    }
    EXPECT_EQ(addedBytes(), 4u + 2u + 2u);
}

TEST_F(CLogWriterTest, FlushHandsOverAndStartsANewRecord)
{
    TCSI::CTraceWriterPtr writer(new TCS::CLogWriter(*log));
    writer->writeLong(1);
    writer->flush();
    EXPECT_EQ(addedBytes(), 4u);
    writer->writeShort(2);
    // The position is 2 and not 6, because the flush restarted the record. Releasing the writer
    // adds only these 2 bytes to the 4 already handed over.
    EXPECT_EQ(writer->getCurrentPos(), 2);
    writer = nullptr;
    EXPECT_EQ(addedBytes(), 6u);
}

TEST_F(CLogWriterTest, AnEmptyRecordIsHandedOverToo)
{
    { TCSI::CTraceWriterPtr writer(new TCS::CLogWriter(*log)); }
    settle();
    // Handed over: the first record moves the log from Idle to Logging.
    EXPECT_TRUE(log->isLogging());
    EXPECT_EQ(addedBytes(), 0u);
}

}  // namespace

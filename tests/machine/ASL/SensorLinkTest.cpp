// The sensor foot's link: the two-sensor UART device, the stream reader and writer.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "KmtTesting.h"

using namespace kmt_testing;
using IOPI::IUartDeviceCB;

namespace {

// What the device tells its client, from the device's thread.
class DeviceProbe : public IUartDeviceCB {
public:
    void onError(EErrorCode code) override { add("error " + std::to_string(code)); }
    void onDataReceived() override { add("received"); }
    void onDataSent() override { add("sent"); }
    // Hands out a copy made under the lock, so a test can compare or walk the list while the
    // device's thread is still adding to it.
    std::vector<std::string> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void add(const std::string& e)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// What the reader tells the command that reads.
class ReaderProbe : public ASL::IKMTReaderCB {
public:
    void onAnswerReceived() override { add("answer"); }
    void onAnswerTimeout() override { add("timeout"); }
    // The retry flag becomes part of the text, so a list of events also shows which error used up
    // the retries.
    void onStreamError(bool retry) override { add(retry ? "error retry" : "error final"); }
    std::vector<std::string> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::size_t size() { return events().size(); }

private:
    void add(const std::string& e)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

struct Writer : ASL::IKMTWriterCB {
    void onWritten() override { ++written; }
    // Atomic because the test polls the count while the confirmation may arrive on another thread.
    std::atomic<int> written{0};
};

class SensorLinkTest : public KmtTest {
protected:
    // A bare device over both sensors with the probe as its client, on the worker thread.
    ASL::CKMT2UartDevice& device()
    {
        // Filled inside the lambda and dereferenced right after it, which relies on run()
        // returning once the lambda has finished.
        ASL::CKMT2UartDevice* made = nullptr;
        asl->run([&] {
            m_device = std::make_unique<ASL::CKMT2UartDevice>(&left, &right);
            m_device->setCallback(&probe);
            made = m_device.get();
        });
        return *made;
    }
    void TearDown() override
    {
        // Both UARTs are shut down before the device that points to them is destroyed. The device
        // then goes on the worker thread that built it, and the base class is torn down last.
        left.shutdown();
        right.shutdown();
        // Tests that go through link() never create this device, so the pointer may be null here.
        if (m_device) asl->run([this] { m_device.reset(); });
        KmtTest::TearDown();
    }
    // Waits until at least n "received" events are in. Others, such as "sent", are skipped, so a
    // test may write before it reads.
    bool received(std::size_t n)
    {
        return eventually([&] {
            settle();
            std::size_t count = 0;
            for (const std::string& e : probe.events()) count += e == "received" ? 1 : 0;
            return count >= n;
        });
    }

    DeviceProbe probe;
    ReaderProbe reader;

private:
    std::unique_ptr<ASL::CKMT2UartDevice> m_device;
};

TEST_F(SensorLinkTest, ATwoSensorReadEndsWithTheLastAnswerAndKeepsBoth)
{
    ASL::CKMT2UartDevice& kmt = device();
    std::uint8_t first[3] = {};
    std::uint8_t second[3] = {};
    asl->run([&] {
        kmt.read(first, 3);
        kmt.read(second, 3);  // redirects the pending reads only
    });
    // One sensor has answered and the other is still pending, so no event may appear yet. The
    // right sensor's answer completes the read.
    left.supply(bytes("K01"));
    settle();
    EXPECT_TRUE(probe.events().empty());
    right.supply(bytes("K02"));
    ASSERT_TRUE(received(1));
    // The caller's buffer ends up with the answer that came last. The second read took over before
    // any answer arrived, so the first buffer keeps its zeros, and the left sensor's K01 is found
    // in its own sensor buffer.
    EXPECT_EQ(std::string(second, second + 3), "K02");
    EXPECT_EQ(std::string(first, first + 3), std::string(3, '\0'));
    asl->run([&] {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(kmt.getSensorBuffer(0)), 3), "K01");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(kmt.getSensorBuffer(1)), 3), "K02");
        // A disabled sensor has no buffer any more, and an index past the two sensors gives null
        // as well.
        kmt.disableSensor(1);
        EXPECT_EQ(kmt.getSensorBuffer(1), nullptr);
        EXPECT_EQ(kmt.getSensorBuffer(2), nullptr);
    });
    EXPECT_EQ(right.disables, 1);
}

TEST_F(SensorLinkTest, AWriteToBothSensorsIsConfirmedOnce)
{
    ASL::CKMT2UartDevice& kmt = device();
    const std::uint8_t request = 'J';
    asl->run([&] { kmt.write(&request, 1); });
    ASSERT_TRUE(eventually([&] {
        settle();
        return !probe.events().empty();
    }));
    // Leaves time for a second confirmation to show up, which the exact comparison below would
    // then catch.
    settle();
    EXPECT_EQ(probe.events(), std::vector<std::string>{"sent"});
    EXPECT_EQ(left.writes(), std::vector<Bytes>{bytes("J")});
    EXPECT_EQ(right.writes(), std::vector<Bytes>{bytes("J")});
}

TEST_F(SensorLinkTest, MeasurementRecordsAreAveragedPerSensorAndMergedOnce)
{
    ASL::CKMT2UartDevice& kmt = device();
    const std::uint8_t start = '1';
    // Eight bytes although the read asks for three: the merged result holds a three-byte record
    // per sensor followed by two counts.
    std::uint8_t record[8] = {};
    asl->run([&] {
        kmt.write(&start, 1);
        kmt.read(record, 3);
    });
    // Three records arrive in one piece. The second and third bytes are signed, so 0xFF is -1 and
    // 0xFB is -5.
    left.supply(Bytes{'s', 4, 0xFF} + Bytes{'s', 2, 0xFF} + Bytes{'s', 6, 0xFB});
    settle();
    // The right sensor's first record completes the pair and triggers the merge. The result ends
    // in 3 and 1, the number of records averaged for left and right.
    right.supply(Bytes{'s', 8, 1});
    ASSERT_TRUE(received(1));
    // x: 4, then (4 + 2) / 2 = 3, then (3 + 6) / 2 = 4; y: -1, then -1, then (-1 - 5) / 2 = -3.
    EXPECT_EQ(Bytes(record, record + 8), (Bytes{'s', 4, 0xFD, 's', 8, 1, 3, 1}));
    settle();
    EXPECT_EQ(probe.events(), (std::vector<std::string>{"sent", "received"}));
    // A record that is not one ends that sensor's reading.
    left.supply(Bytes{'x', 1, 1} + Bytes{'s', 1, 1});
    right.supply(Bytes{'s', 1, 1});
    settle();
    EXPECT_EQ(probe.events().size(), 2u);
}

TEST_F(SensorLinkTest, AReadWithoutAnswerTimesOutAfterItsTimeAndResetsTheUart)
{
    KmtLink& kmt = link();
    std::uint8_t answer[1] = {};
    asl->run([&] { kmt.reader.read(answer, 1, &reader); });
    // Taken after the read has started, so the difference below comes from the timeout alone.
    const int disables = left.disables;
    const int ticks = ticksUntil([&] { return reader.size() == 1; });
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 11);
    EXPECT_EQ(reader.events(), std::vector<std::string>{"timeout"});
    settle();
    EXPECT_EQ(left.disables, disables + 1);
    const std::vector<std::string> info = traced(TCSI::Level::Info);
    const auto timeout = std::find(info.begin(), info.end(), " CKMTReader::onTimeout");
    ASSERT_NE(timeout, info.end());
    // The search starts at the timeout's trace, which proves that the reset follows it and is not
    // an earlier one.
    EXPECT_NE(std::find(timeout, info.end(), "doResetUartDevice"), info.end());
    // A late answer finds the reader idle.
    left.supply(bytes("a"));
    settle();
    EXPECT_EQ(reader.size(), 1u);
}

TEST_F(SensorLinkTest, StreamErrorsAreRetriedUpToTheLimitAndAnAnswerStartsTheCountAgain)
{
    KmtLink& kmt = link();
    std::uint8_t answer[1] = {};
    const auto errorDuringRead = [&] {
        // Remembered before the read so that the wait ends on a new event, whichever kind it is.
        const std::size_t before = reader.size();
        asl->run([&] { kmt.reader.read(answer, 1, &reader); });
        left.error(IUartDeviceCB::eError_Overrun);
        EXPECT_TRUE(eventually([&] { return reader.size() > before; }));
        settle();
    };
    // Two errors are retried, the third is final and the count starts over, so the fourth is a
    // retry again.
    for (int i = 0; i < 4; ++i) errorDuringRead();
    EXPECT_EQ(reader.events(), (std::vector<std::string>{"error retry", "error retry", "error final", "error retry"}));
    asl->run([&] { kmt.reader.read(answer, 1, &reader); });
    left.supply(bytes("a"));
    ASSERT_TRUE(eventually([&] { return reader.size() == 5; }));
    errorDuringRead();
    EXPECT_EQ(reader.events().back(), "error retry");
    // Four overruns from the loop and one after the answer.
    EXPECT_EQ(count(TCSI::Level::Warning, "Exception occurred: Error: KMT Serial Interface: IOPI::IUartDeviceCB::eError_Overrun!"), 5u);
    // Without a read the error still resets the UART and counts.
    const int disables = left.disables;
    left.error(IUartDeviceCB::eError_Frame);
    ASSERT_TRUE(eventually([&] {
        settle();
        return left.disables > disables;
    }));
    // The overrun after the answer and this frame error make 2. The fourth overrun, which came
    // before the answer, is no longer counted.
    asl->run([&] { EXPECT_EQ(kmt.reader.getStreamErrorCount(), 2); });
    EXPECT_EQ(count(TCSI::Level::Warning, "Exception occurred: Error: KMT Serial Interface: IOPI::IUartDeviceCB::eError_Frame!"), 1u);
}

TEST_F(SensorLinkTest, AWriteWhileOneIsUnconfirmedGoesOutWithAWarning)
{
    KmtLink& kmt = link();
    Writer first;
    Writer second;
    const std::uint8_t one = 'H';
    const std::uint8_t two = 'E';
    // Both writes sit in one call on the worker, so the second is made before the first
    // confirmation can be handled there.
    asl->run([&] {
        kmt.writer.write(&one, 1, &first);
        kmt.writer.write(&two, 1, &second);
    });
    ASSERT_TRUE(eventually([&] {
        settle();
        return second.written == 1;
    }));
    // The second write's callback takes the place of the first, which is never told, though both
    // letters reach the foot.
    EXPECT_EQ(first.written, 0);
    EXPECT_EQ(left.letters(), "HE");
    EXPECT_EQ(count(TCSI::Level::Warning, "CKMTWriter::write not allowed. Still waiting for write confirmation"), 1u);
    asl->run([&] { EXPECT_TRUE(kmt.writer.isIn(ASL::CKMTWriter::kIdle)); });
}

TEST_F(SensorLinkTest, AfterPrepareTerminateReadsAndWritesAreLeftAlone)
{
    KmtLink& kmt = link();
    testing_support::StepOutcome outcome;
    asl->run([&] {
        kmt.reader.doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
        kmt.writer.doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
    });
    settle();
    // One confirmation from the reader and one from the writer: both have finished preparing
    // before they are used again.
    EXPECT_EQ(outcome.done, 2);
    std::uint8_t answer[1] = {};
    const std::uint8_t request = 'J';
    asl->run([&] {
        kmt.writer.write(&request, 1, nullptr);
        kmt.reader.read(answer, 1, &reader);
    });
    settle();
    EXPECT_TRUE(left.writes().empty());
    EXPECT_FALSE(left.hasPendingRead());
}

}  // namespace

TEST_F(SensorLinkTest, EachStreamErrorIsReportedWithTheTextOfItsCode)
{
    KmtLink& kmt = link();
    std::uint8_t answer[1] = {};
    // Codes outside 1 to 5, here 0, 6 and -1, are reported as "None".
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "None"},     {1, "Parity"}, {2, "Frame"},          {3, "Overrun"},
        {4, "Break"},    {5, "BufferOverflow"}, {6, "None"},   {-1, "None"},
    };
    for (const auto& [code, text] : cases) {
        const std::string report =
            std::string("Exception occurred: Error: KMT Serial Interface: IOPI::IUartDeviceCB::eError_") + text + "!";
        // Counted relative to the state before, since three of the cases share the "None" text.
        const std::size_t before = count(TCSI::Level::Warning, report);
        const std::size_t seen = reader.size();
        asl->run([&] { kmt.reader.read(answer, 1, &reader); });
        left.error(static_cast<IUartDeviceCB::EErrorCode>(code));
        // Eight errors in a row pass the retry limit, so the wait accepts a retry as well as a
        // final error.
        ASSERT_TRUE(eventually([&] { return reader.size() > seen; })) << code;
        settle();
        EXPECT_EQ(count(TCSI::Level::Warning, report), before + 1) << code;
    }
}

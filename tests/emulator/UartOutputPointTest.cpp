// The emulated UART's two streams: what a read answers, when the machine hears of its bytes,
// what the device emulator gets, and where the buffers stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CUartOutputPoint.h"
#include "io/IOPI/IStreams.h"

using namespace emulator_testing;

namespace {

// Notes in order what the machine and the device emulator hear: "s" sent, "r" received,
// "h<bytes>" a command with its bytes.
class Journal : public IOPI::IUartDeviceCB {
public:
    void onError(EErrorCode) override { text += "e"; }
    void onDataReceived() override { text += "r"; }
    void onDataSent() override { text += "s"; }
    std::string text;
};

class RecordingDevice : public PFE::CUartOutputPoint {
public:
    explicit RecordingDevice(Journal& journal) : m_journal(journal) {}

protected:
    void onWritten(std::int32_t length) override
    {
        const Bytes command = fetchCommand(length);
        m_journal.text += "h" + std::string(command.begin(), command.end());
    }

private:
    Journal& m_journal;
};

class UartOutputPointTest : public PointsTest {};

}  // namespace

TEST_F(UartOutputPointTest, ReadsCompleteAsSoonAsTheirBytesAreThereWhateverTheSuppliesWere)
{
    // Steps: "R<n>" read n bytes, "S<n>" supply the next n letters, "D" disable; the answers
    // of the steps, what was heard, the bytes of the last read, the bytes left to read.
    const struct {
        const char* what;
        std::vector<std::string> steps;
        std::vector<int> answers;
        std::string heard;
        std::string readBytes;
        int left;
    } cases[] = {
        {"a full read completes inside read", {"S5", "R5"}, {5, 5}, "r", "abcde", 0},
        {"a pending read completed by a supply of its length", {"R5", "S5"}, {-1, 5}, "r", "abcde", 0},
        {"a partial read is filled by a later supply, the rest stays", {"S2", "R5", "S5"}, {2, -1, 5}, "r", "abcde", 2},
        {"a shorter supply fills what it brings and the read waits on", {"R5", "S3"}, {-1, 3}, "", "abc", 0},
        {"supplies of any lengths complete it once enough is there", {"R5", "S3", "S1", "S4"}, {-1, 3, 1, 4}, "r", "abcde", 3},
        {"bytes left stay for the next read", {"S7", "R5", "R2"}, {7, 5, 2}, "rr", "fg", 0},
        {"a read of nothing completes at once", {"R0"}, {0}, "r", "", 0},
        {"disable forgets the pending read and the bytes", {"S2", "R5", "D", "S5"}, {2, -1, 1, 5}, "", "ab", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        RecordingDevice device(journal);
        device.setCallback(&journal);
        IOPI::IStreamReader& reader = *device.getStreamReader();
        std::string buffer(16, '.');
        std::int32_t lastLength = 0;
        char next = 'a';
        std::vector<int> answers;
        for (const std::string& step : c.steps) {
            const int n = step.size() > 1 ? std::stoi(step.substr(1)) : 0;
            if (step[0] == 'R') {
                buffer.assign(16, '.');
                lastLength = n;
                answers.push_back(reader.read(reinterpret_cast<std::uint8_t*>(buffer.data()), n));
            } else if (step[0] == 'S') {
                std::string bytes;
                for (int i = 0; i < n; ++i) bytes += next++;
                answers.push_back(device.reader().supply(reinterpret_cast<const std::uint8_t*>(bytes.data()), n));
            } else {
                answers.push_back(device.disable() ? 1 : 0);
            }
        }
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(journal.text, c.heard);
        EXPECT_EQ(buffer.substr(0, c.readBytes.size()), c.readBytes);
        EXPECT_EQ(buffer.substr(c.readBytes.size(), lastLength - c.readBytes.size()),
                  std::string(lastLength - c.readBytes.size(), '.'));
        EXPECT_EQ(device.reader().available(), c.left);
    }
}

TEST_F(UartOutputPointTest, TheMachineHearsItsBytesAreOutBeforeTheDeviceSeesThem)
{
    Journal journal;
    RecordingDevice device(journal);
    device.setCallback(&journal);
    const std::string command = "abc";
    EXPECT_EQ(device.getStreamWriter()->write(reinterpret_cast<const std::uint8_t*>(command.data()), 3), 3);
    EXPECT_EQ(journal.text, "shabc");
    // Without a callback the device still gets its command.
    device.setCallback(nullptr);
    device.getStreamWriter()->write(reinterpret_cast<const std::uint8_t*>("Q"), 1);
    EXPECT_EQ(journal.text, "shabchQ");
}

TEST_F(UartOutputPointTest, AnyNumberOfUsersLockAndTheSettingsChangeNothing)
{
    Journal journal;
    RecordingDevice device(journal);
    EXPECT_TRUE(device.lock());
    EXPECT_TRUE(device.lock());
    IOPI::IUartDevice::CUartSettings settings;
    settings.setBaudrate(115200);
    EXPECT_TRUE(device.setSettings(&settings));
    EXPECT_TRUE(device.unlock());
    EXPECT_TRUE(device.getStreamReader()->isReady());
    EXPECT_TRUE(device.getStreamWriter()->isReady());
    EXPECT_EQ(device.getDescription(), "");
}

TEST_F(UartOutputPointTest, BytesBeyondTheBuffersAreDroppedWithAnErrorLine)
{
    Journal journal;
    RecordingDevice device(journal);
    const std::vector<std::uint8_t> many(5000, 'x');
    EXPECT_EQ(device.reader().supply(many.data(), 5000), 4096);
    EXPECT_EQ(device.reader().supply(many.data(), 1), 0);
    EXPECT_EQ(device.reader().available(), 4096);
    EXPECT_EQ(device.getStreamWriter()->write(many.data(), 5000), 4095);
    EXPECT_EQ(journal.text, "h" + std::string(4095, 'x'));
    EXPECT_TRUE(wasTraced(": the read buffer is full, 904 bytes dropped"));
    EXPECT_TRUE(wasTraced(": the read buffer is full, 1 bytes dropped"));
    EXPECT_TRUE(wasTraced(": the write ring is full, 905 bytes dropped"));
    // Once read, the buffer takes bytes again.
    std::vector<std::uint8_t> all(4096);
    EXPECT_EQ(device.getStreamReader()->read(all.data(), 4096), 4096);
    EXPECT_EQ(device.reader().supply(many.data(), 10), 10);
}

// A read longer than the buffer is filled by supplies of a buffer each: the buffer is free
// again once the pending read has taken every byte.
TEST_F(UartOutputPointTest, AReadLongerThanTheBufferTakesSuppliesOfAFullBufferEach)
{
    Journal journal;
    RecordingDevice device(journal);
    device.setCallback(&journal);
    std::vector<std::uint8_t> bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(device.reader().supply(bytes.data(), 4096), 4096);
    std::vector<std::uint8_t> into(bytes.size());
    EXPECT_EQ(device.getStreamReader()->read(into.data(), 10000), -1);
    EXPECT_EQ(device.reader().supply(bytes.data() + 4096, 4096), 4096);
    EXPECT_EQ(journal.text, "");
    EXPECT_EQ(device.reader().supply(bytes.data() + 8192, 1808), 1808);
    EXPECT_EQ(journal.text, "r");
    EXPECT_EQ(into, bytes);
    EXPECT_EQ(device.reader().available(), 0);
}

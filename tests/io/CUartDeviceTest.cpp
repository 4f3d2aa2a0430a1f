/*
 * Tests the UART driver against a fake device, with the driver living on a real worker thread. The
 * fixture registers the fake as "uartX", starts the thread and runs each driver call there as a
 * job, since completions are events handled on that same thread. A completion therefore cannot run
 * before the job that caused it has returned. Tests wait for it with a second, empty job or by
 * polling, then compare callbacks, the fake's call log and the console text.
 */
#include "io/IOPI/CUartDevice.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IOTesting.h"
#include "framework/FrameworkTesting.h"
#include "io/IOPI/IOPIEvents.h"
#include "io/IOPI/TraceChannel.h"
#include "support/TraceTestSupport.h"

using IOPI::CUartDevice;
using namespace io_testing;
using testing_support::captureStdout;
using testing_support::eventually;

namespace {

// Carries a closure to the worker thread; the id is what Runner checks before it casts.
struct evRun : OXF::OMEventOf<1201> {
    explicit evRun(std::function<void()> job) : job(std::move(job)) {}
    std::function<void()> job;
};

// Runs jobs on its thread, one at a time.
class Runner : public OXF::OMReactive {
public:
    explicit Runner(OXF::OMThread* thread) : OMReactive(thread) {}
    int rootTakeEvent() override
    {
        // The job runs inside the event handling, so later events of this thread, completions
        // included, wait until it returns.
        if (getCurrentEvent()->isTypeOf(evRun::eventId)) static_cast<evRun*>(getCurrentEvent())->job();
        return eventConsumed;
    }
};

// What happened, in order, from any thread.
class Log {
public:
    void add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    // Returns a copy made under the lock, so a test can compare it while the worker goes on
    // adding.
    std::vector<std::string> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    std::size_t size() { return entries().size(); }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// done must be set before a read can complete, because calling an empty std::function throws.
struct ReadDone : CUartDevice::CUartDeviceReadCB {
    std::function<void()> done;
    void onReadDone() override { done(); }
};

struct WriteDone : CUartDevice::CUartDeviceWriteCB {
    std::function<void()> done;
    void onWriteDone() override { done(); }
};

// Owns the fake device, the point manager and the worker thread. The tests stay on their own
// thread and reach the driver through onThread().
class CUartDeviceTest : public framework_testing::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        trace = std::make_unique<ConsoleTrace>();
        points = std::make_unique<ScopedPointManager>();
        // Must happen before a driver starts, as start() looks the point up by name.
        points->manager.registerIOPoint("uartX", &uart);
        thread = startedThread("uartThread");
        runner = &make<Runner>(thread);
    }
    void TearDown() override
    {
        // Some tests raise the level to Info; without this the extra lines would show up in later
        // tests.
        IOPI::traceChannel().resetLevel();
        points.reset();
        // The drivers still use uart while they are deleted, which works because it is a member
        // and outlives TearDown. The trace goes afterwards, since a driver's destruction can still
        // write an Error line.
        FrameworkTest::TearDown();  // deletes the drivers
        trace.reset();
    }

    // Runs the job on the drivers' thread and waits until it has run.
    void onThread(std::function<void()> job)
    {
        // These locals are captured by reference, so the function has to stay until the job is
        // over. Calling it from the worker thread itself would block the very thread that should
        // run the job.
        bool ran = false;
        std::mutex mutex;
        std::condition_variable changed;
        ASSERT_TRUE(runner->send(new evRun([&] {
            job();
            // Taken after the job, so the job runs without the lock. It is held during the
            // notification, which keeps the waiting side from returning and destroying the
            // condition variable while it is still in use.
            std::lock_guard lock(mutex);
            ran = true;
            changed.notify_all();
        })));
        std::unique_lock lock(mutex);
        // The predicate covers a job that finished before the wait began.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran; }));
    }
    // A driver on the worker thread, started there.
    CUartDevice& startedDevice(const char* name = "uartX")
    {
        // Built on the test's thread but started on the worker. The framework deletes it in
        // TearDown.
        CUartDevice& device = make<CUartDevice>(name, thread);
        onThread([&] { device.start(); });
        return device;
    }

    TestUart uart;
    std::unique_ptr<ConsoleTrace> trace;
    std::unique_ptr<ScopedPointManager> points;
    OXF::OMThread* thread = nullptr;
    Runner* runner = nullptr;
    Log log;
};

using CUartDeviceDeathTest = CUartDeviceTest;

TEST_F(CUartDeviceTest, ReadCompletionRunsAfterReadReturnedOnTheDriversThread)
{
    // Transfers are traced at Info, which the default level leaves out.
    IOPI::traceChannel().setLevel(TCSI::Level::Info);
    CUartDevice& device = startedDevice();
    // The data is there before the read, so read() can answer 2 immediately; even then the
    // callback comes later, as an event.
    uart.available = {0x0A, 0xFF};
    std::uint8_t buffer[2] = {};
    ReadDone callback;
    OXF::OMOSThreadId readThread = 0, doneThread = 0;
    callback.done = [&] {
        doneThread = OXF::getOSFactory()->getCurrentThreadId();
        log.add("onReadDone");
    };
    std::int32_t answer = -1;
    const std::string out = captureStdout([&] {
        onThread([&] {
            readThread = OXF::getOSFactory()->getCurrentThreadId();
            answer = device.read(buffer, 2, &callback);
            log.add("read returned");
        });
        // Two entries mean that both the job and the completion have run. Waiting inside the
        // capture keeps what they trace in the compared text.
        ASSERT_TRUE(eventually([&] { return log.size() == 2; }));
    });
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"read returned", "onReadDone"}));
    EXPECT_EQ(doneThread, readThread);
    EXPECT_EQ(answer, 2);  // the reader's answer, unchanged
    EXPECT_EQ(buffer[0], 0x0A);
    EXPECT_EQ(buffer[1], 0xFF);
    // read() leaves the buffer and the length in the callback object, where its handler can find
    // them.
    EXPECT_EQ(callback.buffer, buffer);
    EXPECT_EQ(callback.length, 2);
    // Bytes appear in hex without leading zeros: 0x0A becomes "a".
    EXPECT_EQ(out, "IOPI/Info/Default> Uartdevice: uartX received H' a ff \n");
}

TEST_F(CUartDeviceTest, TransfersAreTracedAtInfo)
{
    // The texts differ in small ways that are compared exactly: a blank follows the quote for
    // received bytes but not for sent ones, and an empty transfer ends right after the quote. 'A'
    // is 0x41 and so appears as 41.
    const struct {
        bool isRead;
        std::vector<std::uint8_t> bytes;
        const char* trace;
    } cases[] = {
        {true, {0x00, 0x10, 0x7F}, "IOPI/Info/Default> Uartdevice: uartX received H' 0 10 7f \n"},
        {true, {}, "IOPI/Info/Default> Uartdevice: uartX received H'\n"},
        {false, {'A', 'B'}, "IOPI/Info/Default> Uartdevice: uartX sent H'41 42 \n"},
        {false, {}, "IOPI/Info/Default> Uartdevice: uartX sent H'\n"},
    };
    IOPI::traceChannel().setLevel(TCSI::Level::Info);
    CUartDevice& device = startedDevice();
    for (const auto& c : cases) {
        // Source of a write and target of a read. For a read it already holds the expected bytes,
        // so this test says nothing about the copied data, just about trace and callback.
        std::vector<std::uint8_t> data = c.bytes;
        ReadDone readDone;
        WriteDone writeDone;
        bool done = false;
        readDone.done = writeDone.done = [&] { done = true; };
        const std::string out = captureStdout([&] {
            onThread([&] {
                if (c.isRead) {
                    uart.available = c.bytes;
                    device.read(data.data(), static_cast<std::int32_t>(data.size()), &readDone);
                } else {
                    device.write(data.data(), static_cast<std::int32_t>(data.size()), &writeDone);
                }
            });
            onThread([] {});  // the completion was queued behind the job
        });
        EXPECT_TRUE(done) << c.trace;
        EXPECT_EQ(out, c.trace);
    }
    // Adds up over all cases: the empty write contributes nothing.
    EXPECT_EQ(uart.written, (std::vector<std::uint8_t>{'A', 'B'}));
}

TEST_F(CUartDeviceTest, NothingIsTracedBelowInfo)
{
    CUartDevice& device = startedDevice();
    std::uint8_t byte = 0;
    ReadDone callback;
    bool done = false;
    callback.done = [&] { done = true; };
    const std::string out = captureStdout([&] {
        onThread([&] {
            uart.available = {1};
            device.read(&byte, 1, &callback);
        });
        onThread([] {});
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(out, "");
}

TEST_F(CUartDeviceTest, StartAcquiresLocksAndResetsTheDevice)
{
    CUartDevice& device = startedDevice();
    EXPECT_TRUE(device.hasDevice());
    EXPECT_EQ(uart.callback, &device);
    // The first six calls acquire the device, with the lock ahead of everything else. The last
    // four are the reset, and the same four return alone when the driver is started again below.
    EXPECT_EQ(uart.takeLog(),
              (std::vector<std::string>{"lock", "startup", "setCallback", "getStreamWriter", "getStreamReader",
                                        "enable", "setCallback", "enable", "disable", "enable"}));

    onThread([&] { device.release(); });
    EXPECT_EQ(uart.callback, nullptr);
    // The callback is removed before the device is disabled. There is no "unlock": a released
    // driver keeps its device.
    EXPECT_EQ(uart.takeLog(), (std::vector<std::string>{"setCallback(null)", "disable"}));

    onThread([&] { device.start(); });  // the device is still held: no new look-up or lock
    EXPECT_EQ(uart.callback, &device);
    EXPECT_EQ(uart.takeLog(), (std::vector<std::string>{"setCallback", "enable", "disable", "enable"}));
}

TEST_F(CUartDeviceTest, MissingPointOrAPointOfAnotherKindLeavesTheDriverWithoutDevice)
{
    // This name exists, so the manager gives no warning, but the point is not a UART and the
    // driver reports its own error. The unknown names produce both lines.
    AnalogOutput analog;
    points->manager.registerIOPoint("aoX", &analog);
    const struct {
        const char* name;
        const char* trace;
    } cases[] = {
        {"uartNone",
         "IOPMgr/Warning/Default> Unregistred IO-Point 'uartNone' requested!\n"
         "IOPI/Error/Default> Failed to find IOPoint: uartNone\n"},
        {"aoX", "IOPI/Error/Default> Failed to find IOPoint: aoX\n"},
        {"uartx", "IOPMgr/Warning/Default> Unregistred IO-Point 'uartx' requested!\n"
                  "IOPI/Error/Default> Failed to find IOPoint: uartx\n"},
    };
    for (const auto& c : cases) {
        CUartDevice* device = nullptr;
        const std::string out = captureStdout([&] { device = &startedDevice(c.name); });
        EXPECT_FALSE(device->hasDevice()) << c.name;
        EXPECT_EQ(out, c.trace);
    }
    // No case led to uartX, not even "uartx", since names are case-sensitive.
    EXPECT_TRUE(uart.takeLog().empty());
}

TEST_F(CUartDeviceTest, LockedDeviceIsReportedAndNotUsed)
{
    uart.lockedByAnother = true;
    CUartDevice* device = nullptr;
    const std::string out = captureStdout([&] { device = &startedDevice(); });
    EXPECT_EQ(out, "IOPI/Error/Default> UartDevice is locked by another one: uartX\n");
    EXPECT_FALSE(device->hasDevice());
    // After a refused lock the driver leaves the device alone: no startup, no callback, no enable.
    EXPECT_EQ(uart.takeLog(), (std::vector<std::string>{"lock"}));
    EXPECT_EQ(uart.callback, nullptr);
}

TEST_F(CUartDeviceTest, DestructionDisablesAndUnlocks)
{
    const struct {
        bool unlockAnswer;
        const char* trace;
    } cases[] = {
        {true, ""},
        {false, "IOPI/Error/Default> UartDevice could not be unlocked: uartX\n"},
    };
    for (const auto& c : cases) {
        uart.unlockAnswer = c.unlockAnswer;
        // Created with new because the test deletes it; a driver from make() would be deleted
        // again in TearDown.
        auto* device = new CUartDevice("uartX", thread);
        onThread([&] { device->start(); });
        // Drops the entries of the start, so the comparison covers the destruction alone.
        uart.takeLog();
        // Deleted on its own thread, so none of its event handlers can be running at that moment.
        const std::string out = captureStdout([&] { onThread([&] { delete device; }); });
        EXPECT_EQ(out, c.trace);
        // Removing the callback comes first and unlocking last. A failed unlock changes nothing in
        // this order; it merely adds the Error line.
        EXPECT_EQ(uart.takeLog(), (std::vector<std::string>{"setCallback(null)", "disable", "unlock"}));
        EXPECT_EQ(uart.callback, nullptr);  // nothing calls the driver after its end
    }
}

TEST_F(CUartDeviceTest, CancelledReadIgnoresItsLateCompletionAndAllowsANewReadAtOnce)
{
    CUartDevice& device = startedDevice();
    std::uint8_t buffer[2] = {};
    ReadDone first, second;
    // Plain integers suffice although the worker writes them: the mutex in onThread() orders those
    // writes before the checks here.
    int firstDone = 0, secondDone = 0;
    first.done = [&] { ++firstDone; };
    second.done = [&] { ++secondDone; };
    onThread([&] {
        EXPECT_EQ(device.read(buffer, 2, &first), 0);  // nothing there yet: pending
        device.cancelRead();
        uart.supply({1, 2});  // the late completion of the cancelled read
    });
    // The empty job runs behind anything the previous one queued. A callback that was going to run
    // has run by now, which a check for something that must not happen depends on.
    onThread([] {});
    EXPECT_EQ(firstDone, 0);

    onThread([&] {
        // The answer 0 means pending: the bytes 1 and 2 of the cancelled read are not handed to
        // this one, which gets 3 and 4.
        EXPECT_EQ(device.read(buffer, 2, &second), 0);
        uart.supply({3, 4});
    });
    onThread([] {});
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(buffer[0], 3);
}

TEST_F(CUartDeviceTest, OneWriteAndOneReadMayBePendingTogether)
{
    CUartDevice& device = startedDevice();
    std::uint8_t in = 0;
    const std::uint8_t out[1] = {9};
    ReadDone readDone;
    WriteDone writeDone;
    readDone.done = [&] { log.add("read done"); };
    writeDone.done = [&] { log.add("write done"); };
    onThread([&] {
        device.read(&in, 1, &readDone);  // pending
        device.write(out, 1, &writeDone);
        uart.supply({7});
    });
    onThread([] {});
    // The order follows the completions, not the calls: the read began first but had to wait for
    // supply().
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"write done", "read done"}));
    EXPECT_EQ(in, 7);
}

TEST_F(CUartDeviceTest, ANotificationItsThreadRefusesIsDroppedAndDeleted)
{
    // A thread not running yet, whose queue holds one event and may not grow.
    auto* stalled = new OXF::OMThread("stalled", 0, 0, 1, false);
    CUartDevice& device = make<CUartDevice>("uartX", stalled);
    // The event pools are shared, so the test counts from what is in use now.
    const std::uint32_t received = IOPI::evIOPIUartDataReceived::getPool().getUsedCount();
    const std::uint32_t sent = IOPI::evIOPIUartDataSent::getPool().getUsedCount();
    const std::string out = captureStdout([&] {
        static_cast<IOPI::IUartDeviceCB&>(device).onDataReceived();  // queued
        static_cast<IOPI::IUartDeviceCB&>(device).onDataReceived();
        static_cast<IOPI::IUartDeviceCB&>(device).onDataSent();
    });
    // Every notification is queued or dropped, and a dropped one is deleted.
    int dropped = 0;
    const std::string warning = "IOPI/Warning/Default> UartDevice takes no more events, a notification is dropped: uartX";
    // Continues one character after each match, so each occurrence is counted once.
    for (std::size_t at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1)) ++dropped;
    // Three notifications meet a queue for one event, so two or three are dropped. The next check
    // ties the rest to that number: with 2 dropped one event is still in use, with 3 none.
    EXPECT_GE(dropped, 2) << out;
    const auto queued = [&] {
        return IOPI::evIOPIUartDataReceived::getPool().getUsedCount() - received +
               IOPI::evIOPIUartDataSent::getPool().getUsedCount() - sent;
    };
    EXPECT_EQ(queued(), 3u - static_cast<std::uint32_t>(dropped));
    // Once the thread runs it takes the queued event, which then goes back to its pool.
    stalled->start();
    EXPECT_TRUE(eventually([&] { return queued() == 0; }));
}

TEST_F(CUartDeviceDeathTest, SecondReadOrWriteWhilePendingIsAFailedCheck)
{
    // In this style the child process starts the test again from the beginning and so gets a
    // worker thread of its own. A plain fork copies just the calling thread, and onThread() would
    // wait for a worker that is not there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::uint8_t buffer[2] = {};
    // Their done functions stay unset, as no transfer completes in this test.
    ReadDone readDone;
    WriteDone writeDone;
    EXPECT_DEATH(
        {
            CUartDevice& device = startedDevice();
            onThread([&] {
                // The fake has no data, so this read stays pending and the next one meets it
                // within the same job.
                device.read(buffer, 2, &readDone);
                device.read(buffer, 2, &readDone);
            });
        },
        "Assertion failed!");
    EXPECT_DEATH(
        {
            CUartDevice& device = startedDevice();
            onThread([&] {
                uart.callback = nullptr;  // the write stays pending
                device.write(buffer, 2, &writeDone);
                device.write(buffer, 2, &writeDone);
            });
        },
        "Assertion failed!");
}

TEST_F(CUartDeviceDeathTest, ReadOrWriteWithoutDeviceIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::uint8_t buffer[1] = {};
    ReadDone readDone;
    WriteDone writeDone;
    // A refused lock is a simple way to get a started driver that has no device.
    uart.lockedByAnother = true;
    CUartDevice& device = startedDevice();
    // The check fails on the worker thread and ends the whole child process, so onThread() never
    // gets to return there.
    EXPECT_DEATH(onThread([&] { device.read(buffer, 1, &readDone); }), "Assertion failed!");
    EXPECT_DEATH(onThread([&] { device.write(buffer, 1, &writeDone); }), "Assertion failed!");
}

}  // namespace

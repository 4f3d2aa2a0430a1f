// The emulated UART: an expression that is registered under its "PointId" as a UART device
// (attributes "PointId", "Description", "RangeMin", "RangeMax"). There is no line behind it: a
// device emulator derived from it gets every write of the machine at once, as one command
// (onWritten), and answers by supplying reply bytes to the reader, from which the machine's
// pending or next read takes them. Nothing models time or line errors.
//
// Writer: a ring of 4096 bytes. write stores the bytes, tells the machine they are out
// (onDataSent), then calls onWritten with the number of bytes taken, all under the writer's
// lock. Bytes that would leave more than 4095 unfetched are dropped with an Error line.
//
// Reader: a buffer of 4096 bytes that empties whenever the machine has read every supplied
// byte. A read served completely answers its length and calls onDataReceived inside read;
// otherwise the bytes there are delivered, the read stays pending (answer -1) and completes
// (onDataReceived) as soon as supplies have brought the rest, whatever their lengths. Supplied
// bytes that do not fit are dropped with an Error line. reset empties the reader and forgets a
// pending read.
//
// Lock order: writer, then reader (a reply is supplied inside the write); the expression lock
// may be taken under either. Replies that come later (supplyLater) are supplied from the
// emulator's thread by a 10 ms timer, outside every other lock. The machine's callback is
// called under the reader's or writer's lock and must only queue work.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "emulator/PFE/CEmulatedPoint.h"
#include "emulator/PFE/COutputPoints.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/IUartDevice.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace PFE {

// A 10 ms timer of a device emulator: its ticks call the function on the thread that made it.
class CDeviceTimer : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    explicit CDeviceTimer(std::function<void()> onTick) : m_onTick(std::move(onTick)) {}
    void receive(const MSGI::CMsgTimer&) override { m_onTick(); }

private:
    std::function<void()> m_onTick;
};

class CUartOutputPoint : public TNumericPoint<CDeviceExpression, IOPI::IUartDevice> {
public:
    static constexpr std::int32_t kBufferSize = 4096;
    using Bytes = std::vector<std::uint8_t>;

    class CStreamWriter : public IOPI::IStreamWriter {
    public:
        explicit CStreamWriter(CUartOutputPoint& device) : m_device(device), m_ring(kBufferSize) {}
        std::int32_t getStatus() override { return 0; }
        bool isReady() override { return true; }
        std::int32_t read(std::uint8_t*, std::int32_t) override { return 0; }
        std::int32_t write(const std::uint8_t* data, std::int32_t length) override;
        // The next written bytes, at most n; the number taken.
        std::int32_t fetch(std::uint8_t* buffer, std::int32_t n);
        void reset();
        std::recursive_mutex& getLock() { return m_lock; }

    private:
        CUartOutputPoint& m_device;
        std::recursive_mutex m_lock;
        Bytes m_ring;
        std::int32_t m_write = 0;
        std::int32_t m_fetch = 0;
    };

    class CStreamReader : public IOPI::IStreamReader {
    public:
        explicit CStreamReader(CUartOutputPoint& device) : m_device(device), m_buffer(kBufferSize) {}
        std::int32_t getStatus() override { return 0; }
        bool isReady() override { return true; }
        std::int32_t read(std::uint8_t* buffer, std::int32_t length) override;
        std::int32_t write(const std::uint8_t*, std::int32_t) override { return 0; }
        // Appends bytes for the machine; the number taken.
        std::int32_t supply(const std::uint8_t* data, std::int32_t n);
        std::int32_t supply(const Bytes& bytes) { return supply(bytes.data(), static_cast<std::int32_t>(bytes.size())); }
        // Empties the buffer and forgets a pending read.
        void reset();
        // Forgets a pending read; the supplied bytes stay.
        void forgetPendingRead();
        bool isPending();
        // Supplied bytes not read yet.
        std::int32_t available();

    private:
        // Copies buffered bytes into the pending read; completes it when it is full.
        void servePending();
        void rewindWhenRead();

        CUartOutputPoint& m_device;
        std::recursive_mutex m_lock;
        Bytes m_buffer;
        std::int32_t m_supply = 0;
        std::int32_t m_read = 0;
        std::uint8_t* m_pendingBuffer = nullptr;
        std::int32_t m_requested = 0;
        std::int32_t m_delivered = 0;
        bool m_pending = false;
    };

    CUartOutputPoint();
    ~CUartOutputPoint() override;

    const char* getName() const override { return "UartOutputPoint"; }
    // The identity's attributes; makes the timer of later replies on the resolving thread.
    void resolve() override;

    IOPI::IStreamReader* getStreamReader() override { return &m_reader; }
    IOPI::IStreamWriter* getStreamWriter() override { return &m_writer; }
    bool setCallback(IOPI::IUartDeviceCB* callback) override;
    // The settings change nothing.
    bool setSettings(const CUartSettings*) override { return true; }
    // Resets both streams (the reader through resetReader).
    bool disable() override;

    CStreamReader& reader() { return m_reader; }
    CStreamWriter& writer() { return m_writer; }
    IOPI::IUartDeviceCB* getCallback() const { return m_callback.load(std::memory_order_acquire); }

protected:
    // The device emulator's command handler: called after every write with the bytes taken,
    // under the writer's lock, on the writing thread; it fetches them.
    virtual void onWritten(std::int32_t length);
    // After every read, with its answer.
    virtual void onRead(std::int32_t) {}
    // What disable does to the reader; by default reset.
    virtual void resetReader() { m_reader.reset(); }

    // All bytes of the last write (fetched).
    Bytes fetchCommand(std::int32_t length);
    // Supplies the bytes after the delay (10 ms steps, at least one), from the emulator's
    // thread; replies due at the same step keep their order. Empty replies are skipped.
    void supplyLater(std::uint32_t milliseconds, Bytes bytes);

private:
    struct CLaterReply {
        std::int32_t ticksLeft;
        Bytes bytes;
    };
    void onReplyTick();

    CStreamWriter m_writer;
    CStreamReader m_reader;
    std::atomic<IOPI::IUartDeviceCB*> m_callback{nullptr};
    std::mutex m_laterLock;
    std::vector<CLaterReply> m_later;
    std::unique_ptr<CDeviceTimer> m_replyTimer;
};

}  // namespace PFE

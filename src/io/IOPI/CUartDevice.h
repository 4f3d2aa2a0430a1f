// A small reactive driver of a UART point: it acquires the point by name (and locks it for
// itself), runs one read and one write at a time, and brings their completions onto its own
// thread: the device's onDataReceived and onDataSent only queue an event, and the user's
// onReadDone and onWriteDone run when that event is dispatched, always after the read or write
// call has returned. read, write, cancelRead, cancelWrite and release are called on the
// driver's thread.
//
// With the "IOPI" channel at Info every completed transfer is traced as
// "Uartdevice: <name> received H'" (or " sent H'") followed by "%2x " per byte.
#pragma once

#include <cstdint>
#include <string>

#include "framework/OXF/OMReactive.h"
#include "io/IOPI/IUartDevice.h"

namespace OXF {
class OMThread;
}

namespace IOPI {

class CUartDevice_ROOT;
class CUartDevice_running;

class CUartDevice : public OXF::OMReactive, public IUartDeviceCB {
public:
    // The user's completion of a read; buffer and length are filled by read.
    class CUartDeviceReadCB {
    public:
        virtual ~CUartDeviceReadCB();
        virtual void onReadDone() = 0;

        std::uint8_t* buffer = nullptr;
        std::int32_t length = 0;
    };

    // The user's completion of a write; length and data are filled by write. Not deleted
    // through this interface.
    class CUartDeviceWriteCB {
    public:
        virtual void onWriteDone() = 0;

        std::int32_t length = 0;
        const std::uint8_t* data = nullptr;

    protected:
        ~CUartDeviceWriteCB() = default;
    };

    // A driver on the thread (null: the framework main thread) for the named UART point;
    // nothing is acquired yet.
    CUartDevice(const std::string& pointName, OXF::OMThread* thread);
    // Disables the point and unlocks it (traced at Error when the unlock is refused).
    ~CUartDevice() override;

    // Starts the statechart, acquires the device (a missing or locked device is traced at
    // Error and leaves the driver without one) and resets it.
    void start();
    // Starts a read into the buffer; answers the reader's answer. A second read while one is
    // pending, or a read without a device, is a failed check.
    std::int32_t read(std::uint8_t* buffer, std::int32_t length, CUartDeviceReadCB* callback);
    // Starts a write; the same rules as read.
    std::int32_t write(const std::uint8_t* data, std::int32_t length, CUartDeviceWriteCB* callback);
    // Forgets the read callback, resets the device and allows a new read.
    void cancelRead();
    // Forgets the write callback, resets the device and allows a new write.
    void cancelWrite();
    // Clears the device's callback and disables it; the device stays held for a later start.
    void release();
    // Whether start acquired a device, so read and write may be called.
    bool hasDevice() const { return m_device != nullptr; }

    const std::string& getPointName() const { return m_pointName; }

private:
    friend class CUartDevice_ROOT;
    friend class CUartDevice_running;

    void onError(EErrorCode code) override;
    void onDataReceived() override;
    void onDataSent() override;
    // Queues the event to this driver; a refused one is deleted with a Warning.
    void notify(OXF::IOxfEvent* event);

    void acquire();
    void resetDevice();
    void traceTransfer(const char* direction, const std::uint8_t* data, std::int32_t length);
    // Transitions of the state running to itself (exit, action, entry); without a stored
    // callback the event is taken with no action.
    int onReceived();
    int onSent();
    int enterRunning();

    std::string m_pointName;
    bool m_readPending = false;
    bool m_writePending = false;
    CUartDeviceReadCB* m_readCallback = nullptr;
    CUartDeviceWriteCB* m_writeCallback = nullptr;
    IUartDevice* m_device = nullptr;
    IStreamReader* m_reader = nullptr;
    IStreamWriter* m_writer = nullptr;
    CUartDevice_ROOT* m_root;
    CUartDevice_running* m_running;
};

}  // namespace IOPI

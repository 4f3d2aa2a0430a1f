/*
 * Drives a UART point through a statechart with one working state. A read or write stores the
 * user's callback and starts the transfer; the device's completion queues an event, the running
 * state hands it to onReceived or onSent, and these call the user back on the driver's thread. The
 * pending flags and callback pointers link those steps and have no lock, so only the driver's
 * thread may touch them; the device's notifications merely queue. A device must have been acquired
 * through start before the first transfer.
 */
#include "io/IOPI/CUartDevice.h"

#include "framework/OXF/OMState.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IOPIEvents.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/TraceChannel.h"

namespace IOPI {

class CUartDevice_ROOT : public OXF::OMComponentState {
public:
    explicit CUartDevice_ROOT(CUartDevice& owner) : m_owner(owner) {}
    int enterDefault() override;

private:
    CUartDevice& m_owner;
};

class CUartDevice_running : public OXF::OMLeafState {
public:
    CUartDevice_running(CUartDevice& owner, OXF::OMComponentState* root) : OMLeafState(root, root), m_owner(owner) {}
    int takeEvent() override
    {
        const OXF::IOxfEvent* event = m_owner.getCurrentEvent();
        if (event->isTypeOf(evIOPIUartDataReceived::eventId)) return m_owner.onReceived();
        if (event->isTypeOf(evIOPIUartDataSent::eventId)) return m_owner.onSent();
        return OMLeafState::takeEvent();
    }

private:
    CUartDevice& m_owner;
};

int CUartDevice_ROOT::enterDefault()
{
    enterState();
    return m_owner.m_running->enterDefault();
}

CUartDevice::CUartDeviceReadCB::~CUartDeviceReadCB() = default;

CUartDevice::CUartDevice(const std::string& pointName, OXF::OMThread* thread)
    : OMReactive(thread), m_pointName(pointName)
{
    // The root comes first because the running state takes it as its parent; the destructor
    // deletes them in the reverse order.
    m_root = new CUartDevice_ROOT(*this);
    m_running = new CUartDevice_running(*this, m_root);
    setRootState(m_root);
}

CUartDevice::~CUartDevice()
{
    if (m_device) {
        // The device must not call back into a driver that is gone.
        m_device->setCallback(nullptr);
        m_device->disable();
        if (!m_device->unlock()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "UartDevice could not be unlocked: ", m_pointName);
        }
    }
    delete m_running;
    delete m_root;
}

void CUartDevice::start()
{
    // The chart runs before the device is acquired, so that it can already take events when the
    // first notification arrives.
    const bool started = startBehavior();
    QEL_ASSERT(started);
    acquire();
    resetDevice();
}

void CUartDevice::acquire()
{
    // After release the device is still held and locked, so a later start skips the look-up and
    // the lock.
    if (!m_device) {
        IIOPointMGR* manager = IIOPointMGR::getInstance();
        if (!manager) return;
        IUartDevice* device = IUartDevice::fromIOPoint(manager->getIOPoint(m_pointName));
        if (!device) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to find IOPoint: ",
                      m_pointName);
            return;
        }
        m_readPending = false;
        m_writePending = false;
        if (!device->lock()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "UartDevice is locked by another one: ", m_pointName);
            return;
        }
        // Stored only once the lock is granted: a non-null m_device means this driver holds the
        // lock, and the destructor unlocks on that basis.
        m_device = device;
        m_device->startup();
        m_device->setCallback(this);
        m_writer = m_device->getStreamWriter();
        m_reader = m_device->getStreamReader();
        m_device->enable();
    }
    // Needed when the device was already held, because release cleared its callback and disabled
    // it.
    m_device->setCallback(this);
    m_device->enable();
}

void CUartDevice::resetDevice()
{
    if (!m_device) return;
    m_device->disable();
    m_device->enable();
}

std::int32_t CUartDevice::read(std::uint8_t* buffer, std::int32_t length, CUartDeviceReadCB* callback)
{
    QEL_ASSERT(m_reader);
    QEL_ASSERT(!m_readPending);
    // The flag, the callback and its buffer are stored before the transfer starts, so they are in
    // place however early the device reports completion.
    m_readPending = true;
    m_readCallback = callback;
    if (callback) {
        callback->buffer = buffer;
        callback->length = length;
    }
    return m_reader->read(buffer, length);
}

std::int32_t CUartDevice::write(const std::uint8_t* data, std::int32_t length, CUartDeviceWriteCB* callback)
{
    QEL_ASSERT(m_writer);
    QEL_ASSERT(!m_writePending);
    m_writePending = true;
    m_writeCallback = callback;
    if (callback) {
        callback->data = data;
        callback->length = length;
    }
    return m_writer->write(data, length);
}

void CUartDevice::cancelRead()
{
    // With the callback gone, a completion still in the queue is consumed without action, as long
    // as no new read has stored another.
    m_readCallback = nullptr;
    resetDevice();
    m_readPending = false;
}

void CUartDevice::cancelWrite()
{
    m_writeCallback = nullptr;
    resetDevice();
    m_writePending = false;
}

void CUartDevice::release()
{
    if (!m_device) return;
    // Cleared before disabling, so that switching the device off reports nothing to this driver.
    // m_device and its lock stay.
    m_device->setCallback(nullptr);
    m_device->disable();
}

void CUartDevice::onError(EErrorCode) {}

void CUartDevice::onDataReceived()
{
    notify(new evIOPIUartDataReceived);
}

void CUartDevice::onDataSent()
{
    notify(new evIOPIUartDataSent);
}

// The device may report after the driver began to end: the event then has nobody to go to.
void CUartDevice::notify(OXF::IOxfEvent* event)
{
    // An accepted event belongs to the framework; a refused one is still owned here and must be
    // deleted.
    if (send(event)) return;
    delete event;
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "UartDevice takes no more events, a notification is dropped: ", m_pointName);
}

void CUartDevice::traceTransfer(const char* direction, const std::uint8_t* data, std::int32_t length)
{
    TCSI::CTraceChannel& channel = traceChannel();
    // Checked first, so that no text is built for a transfer that would not be traced.
    if (!channel.isEnabled(TCSI::Level::Info)) return;
    static const char digits[] = "0123456789abcdef";
    std::string text;
    if (data && length > 0) {
        text.reserve(static_cast<std::size_t>(length) * 3);
        for (std::int32_t i = 0; i < length; ++i) {
            const std::uint8_t byte = data[i];
            // Each byte takes three characters, as reserved above: 0x0a becomes " a " and 0x3f
            // becomes "3f ".
            text += byte < 16 ? ' ' : digits[byte >> 4];
            text += digits[byte & 15];
            text += ' ';
        }
    }
    TCSI::writeTraceLine(channel, TCSI::Level::Info, TCSI::Category::Default, "Uartdevice: ", m_pointName,
                         direction, text);
}

int CUartDevice::onReceived()
{
    if (!m_readCallback) return OXF::IOxfReactive::eventConsumed;
    // Kept in a local because onReadDone may start the next read, which replaces m_readCallback.
    CUartDeviceReadCB* callback = m_readCallback;
    m_running->exitState();
    traceTransfer(" received H'", callback->buffer, callback->length);
    // Cleared before the user's callback, so that onReadDone can call read again without failing
    // its check on a pending read.
    m_readPending = false;
    callback->onReadDone();
    return enterRunning();
}

int CUartDevice::onSent()
{
    if (!m_writeCallback) return OXF::IOxfReactive::eventConsumed;
    CUartDeviceWriteCB* callback = m_writeCallback;
    m_running->exitState();
    traceTransfer(" sent H'", callback->data, callback->length);
    // As for a read, the flag falls first so that onWriteDone may start the next write.
    m_writePending = false;
    callback->onWriteDone();
    return enterRunning();
}

int CUartDevice::enterRunning()
{
    // Completes the self-transition: the callers left the state before their action, and it is
    // entered again here.
    m_running->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace IOPI

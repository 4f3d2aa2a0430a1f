/*
 * Lets scripts write text to a UART, read a number from it, set its baud rate and test it by
 * loop-back. Writing and reading share one pattern: startUartDevice provides the device on the
 * session's thread, the transfer starts with the command as its callback, and the done callback or
 * the time-out ends the run. The loop-back test works on the IUartDevice itself: a reset resolves
 * it, execute locks it and sends one byte, and a small statechart brings the answer to compare.
 * Buffers given to a device must outlive execute, since the transfer can go on after it.
 */
#include "io/IOPI/UartCommands.h"

#include <cstdio>

#include "commands/CMDI/CCmdSession.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMState.h"
#include "io/IOPI/ICommunicationChannel.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IOPIEvents.h"
#include "io/IOPI/IStreams.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

TCSI::CTraceChannel& uartCommandChannel()
{
    // A function-local static is built at its first use, so tracing works even from another file's
    // static initialisation.
    static TCSI::CTraceChannel channel("CCmdIOPUartReadNumericValue", TCSI::Level::Warning);
    return channel;
}

namespace {

// Uses the channel while this file's statics are initialised, so it exists before the first line
// is traced.
[[maybe_unused]] TCSI::CTraceChannel& s_channelAtLoad = uartCommandChannel();

template <class... Items>
void uartTraceLine(std::int32_t level, const Items&... items)
{
    traceCommandLine(uartCommandChannel(), level, items...);
}

// A view of the text's own memory, valid only while the string lives unchanged.
const std::uint8_t* bytesOf(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace

std::string hexByte(std::uint8_t c)
{
    // The longest result, "0xff" with its terminator, takes five of the eight characters.
    char text[8];
    std::snprintf(text, sizeof text, "0x%2x", static_cast<unsigned>(c));
    return text;
}

bool startUartDevice(CMDI::ICmd& command, std::unique_ptr<CUartDevice>& device, const std::string& name)
{
    // The device object is made once and reused while the command keeps it, but started at each
    // call. It is made for an unknown name too; hasDevice tells after the start whether a UART
    // stands behind it.
    if (!device) device = std::make_unique<CUartDevice>(name, command.getSession()->getThread());
    device->start();
    if (device->hasDevice()) return true;
    uartTraceLine(TCSI::Level::Error, "No Uart: ", name, " existing!");
    return false;
}

// Write

CCmdIOPUartWriteAsciiString::~CCmdIOPUartWriteAsciiString() = default;

void CCmdIOPUartWriteAsciiString::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "UartDeviceName", m_uartDeviceName);
    SERI::stream(context, "AsciiData", m_asciiData);
}

void CCmdIOPUartWriteAsciiString::execute()
{
    if (!startUartDevice(*this, m_device, m_uartDeviceName)) {
        notifyFailed();
        return;
    }
    // Set before the write, so that a write which finishes inside the call finds a time-out to
    // cancel and leaves none running.
    startTimeout(100);
    // The copy keeps the bytes in place until the write has ended.
    m_sending = m_asciiData;
    m_device->write(bytesOf(m_sending), static_cast<std::int32_t>(m_sending.size()), this);
}

void CCmdIOPUartWriteAsciiString::onWriteDone()
{
    // A write may be reported after its run has ended; the result is already given then, and this
    // report must not add another.
    if (!isRunning()) return;
    cancelTimeout();
    m_device->release();
    notifySuccessful();
}

void CCmdIOPUartWriteAsciiString::onTimeout()
{
    // Cancelled before the failure is reported, as the transfer still refers to m_sending and to
    // this command.
    m_device->cancelWrite();
    uartTraceLine(TCSI::Level::Error, "Uart write timeout ");
    notifyFailed();
}

void CCmdIOPUartWriteAsciiString::doTerminate()
{
    m_device.reset();
}

// Numeric reading

CCmdIOPUartReadNumericValue::~CCmdIOPUartReadNumericValue() = default;

void CCmdIOPUartReadNumericValue::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "UartDeviceName", m_uartDeviceName);
    SERI::stream(context, "VariableName", m_variableName);
}

// The device is started once per run: a start resets it, which would drop the bytes of the
// line that are still to come.
void CCmdIOPUartReadNumericValue::execute()
{
    // Drops the part of a line that an earlier run may have left in the reader.
    m_frame.restart();
    if (!startUartDevice(*this, m_device, m_uartDeviceName)) {
        notifyFailed();
        return;
    }
    requestByte();
}

void CCmdIOPUartReadNumericValue::requestByte()
{
    // The limit holds per byte and not per line: ten bytes that arrive 400 ms apart take 4 s and
    // still succeed, while one gap of more than 500 ms ends the run.
    cancelTimeout();
    startTimeout(500);
    m_device->read(&m_byte, 1, this);
}

void CCmdIOPUartReadNumericValue::onReadDone()
{
    if (!isRunning()) return;
    // The frame reader decides how the run goes on. A single invalid character or a framing error
    // is traced and the next byte requested; only a complete value or too many invalid characters
    // end the run here.
    switch (m_frame.take(m_byte)) {
    case CNumericFrameReader::EResult::More:
        requestByte();
        break;
    case CNumericFrameReader::EResult::Invalid:
        uartTraceLine(TCSI::Level::Error, "Invalid char received: ", hexByte(m_byte));
        requestByte();
        break;
    case CNumericFrameReader::EResult::TooManyInvalid:
        uartTraceLine(TCSI::Level::Error, "Invalid char received: ", hexByte(m_byte));
        uartTraceLine(TCSI::Level::Error,
                  "CCmdIOPUartReadNumericValue: cmd aborted, too many erroneous characters received");
        cancelTimeout();
        notifyFailed();
        break;
    case CNumericFrameReader::EResult::FramingError:
        uartTraceLine(TCSI::Level::Error, "CCmdIOPUartReadNumericValue: framing error");
        requestByte();
        break;
    case CNumericFrameReader::EResult::Value: {
        const float value = m_frame.getValue();
        uartTraceLine(TCSI::Level::Info, "CCmdIOPUartReadNumericValue: ", value);
        // Set before the success is reported, so the script's next command can use it. The float
        // is widened without rounding: 0.1 is stored as about 0.100000001.
        getSession()->getVariableContext(true)->setVariable(m_variableName, static_cast<double>(value));
        cancelTimeout();
        m_device->release();
        notifySuccessful();
        break;
    }
    }
}

void CCmdIOPUartReadNumericValue::onTimeout()
{
    // The pending read would still write into m_byte, so it is cancelled before the command fails.
    m_device->cancelRead();
    uartTraceLine(TCSI::Level::Error, "Uart read timeout ");
    notifyFailed();
}

void CCmdIOPUartReadNumericValue::doTerminate()
{
    // A command terminated before its first execute has no device yet.
    if (m_device) {
        m_device->release();
        m_device.reset();
    }
    m_frame.restart();
}

// Baud rate

void CCmdIOPUartDeviceSetBaudrate::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "UartDeviceName", m_uartDeviceName);
    SERI::stream(context, "Baudrate", m_baudrate);
}

void CCmdIOPUartDeviceSetBaudrate::execute()
{
    IIOPointMGR* points = IIOPointMGR::getInstance();
    IUartDevice* device = points ? IUartDevice::fromIOPoint(points->getIOPoint(m_uartDeviceName)) : nullptr;
    if (device == nullptr) {
        notifyFailed();
        return;
    }
    device->startup();
    device->enable();
    // Only the baud rate is set; the other settings are the defaults of a fresh CUartSettings, not
    // the device's present ones.
    IUartDevice::CUartSettings settings;
    settings.setBaudrate(m_baudrate);
    const bool applied = device->setSettings(&settings);
    // The device is enabled just for the change and disabled whether or not it was accepted, which
    // is why the result is kept first.
    device->disable();
    if (applied) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

// Loop-back test

class CCmdIOPTestUART_CUARTContext_ROOT;
class CCmdIOPTestUART_CUARTContext_stateWaitResponse;

// Turns the device's notifications into its one event, sent again for each, and compares on
// the session's thread.
class CCmdIOPTestUART::CUARTContext : public OXF::OMReactive, public IUartDeviceCB {
public:
    CUARTContext(CCmdIOPTestUART& owner, OXF::OMThread* thread);
    ~CUARTContext() override;

    void onError(EErrorCode) override {}
    void onDataReceived() override { send(&m_received); }
    void onDataSent() override {}

    int onReceived();

private:
    CCmdIOPTestUART& m_owner;
    evIOPIUARTReceived m_received;
    CCmdIOPTestUART_CUARTContext_ROOT* m_root;
    CCmdIOPTestUART_CUARTContext_stateWaitResponse* m_waitResponse;

    friend class CCmdIOPTestUART_CUARTContext_ROOT;
};

class CCmdIOPTestUART_CUARTContext_stateWaitResponse : public OXF::OMLeafState {
public:
    CCmdIOPTestUART_CUARTContext_stateWaitResponse(CCmdIOPTestUART::CUARTContext& owner, OXF::OMComponentState* root)
        : OMLeafState(root, root), m_owner(owner)
    {
    }
    int takeEvent() override
    {
        // A received event acts as a transition back to the same state: leave, compare, enter
        // again. Other events go on to the base class.
        if (m_owner.getCurrentEvent()->isTypeOf(evIOPIUARTReceived::eventId)) {
            exitState();
            const int result = m_owner.onReceived();
            enterDefault();
            return result;
        }
        return OMLeafState::takeEvent();
    }

private:
    CCmdIOPTestUART::CUARTContext& m_owner;
};

class CCmdIOPTestUART_CUARTContext_ROOT : public OXF::OMComponentState {
public:
    explicit CCmdIOPTestUART_CUARTContext_ROOT(CCmdIOPTestUART::CUARTContext& owner) : m_owner(owner) {}
    int enterDefault() override
    {
        // Entering the root leads at once into the waiting state, the only one below it.
        enterState();
        return m_owner.m_waitResponse->enterDefault();
    }

private:
    CCmdIOPTestUART::CUARTContext& m_owner;
};

CCmdIOPTestUART::CUARTContext::CUARTContext(CCmdIOPTestUART& owner, OXF::OMThread* thread)
    : OMReactive(thread), m_owner(owner)
{
    // The member event is sent again for each reception and must survive its handling.
    m_received.setDeleteAfterConsume(false);
    m_root = new CCmdIOPTestUART_CUARTContext_ROOT(*this);
    // The leaf takes the root as its parent, so the root is made first; the destructor deletes
    // them in the opposite order.
    m_waitResponse = new CCmdIOPTestUART_CUARTContext_stateWaitResponse(*this, m_root);
    setRootState(m_root);
}

CCmdIOPTestUART::CUARTContext::~CUARTContext()
{
    delete m_waitResponse;
    delete m_root;
}

int CCmdIOPTestUART::CUARTContext::onReceived()
{
    m_owner.compare();
    return OXF::IOxfReactive::eventConsumed;
}

CCmdIOPTestUART::CCmdIOPTestUART() = default;

CCmdIOPTestUART::~CCmdIOPTestUART()
{
    releaseDevice();
}

void CCmdIOPTestUART::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
}

void CCmdIOPTestUART::doReset()
{
    // The device may still hold the old context as its callback, so it is let go before a new
    // context replaces the old one.
    releaseDevice();
    m_context = std::make_unique<CUARTContext>(*this, getSession()->getThread());
    IIOPointMGR* points = IIOPointMGR::getInstance();
    m_device = points ? IUartDevice::fromIOPoint(points->getIOPoint(m_name)) : nullptr;
    m_context->startBehavior();
}

void CCmdIOPTestUART::execute()
{
    // The full set-up is skipped once it has succeeded, until releaseDevice clears m_ready. A lock
    // already gained is kept for the next try.
    if (!m_ready && m_device != nullptr) {
        if (!m_locked) m_locked = m_device->lock();
        if (m_locked) {
            m_device->startup();
            m_device->disable();
            // Each of these steps runs only if the one before it succeeded, so the streams are not
            // asked for on a device that could not be enabled.
            m_ready = m_device->setCallback(m_context.get());
            m_ready = m_ready && m_device->enable();
            m_ready = m_ready && m_device->getStreamReader() != nullptr && m_device->getStreamReader()->isReady();
            m_ready = m_ready && m_device->getStreamWriter() != nullptr && m_device->getStreamWriter()->isReady();
        }
    }
    if (!m_ready || !m_locked) {
        notifyFailed();
        return;
    }
    m_device->disable();
    m_ready = m_device->setCallback(m_context.get()) && m_device->enable();
    // Overwrites the answer of an earlier run, so that an old 'B' cannot pass the comparison.
    m_received = ' ';
    // Static, so the byte still exists if the device sends it after execute has returned.
    static const std::uint8_t test = 'B';
    // The read is requested before the write, so the returning byte finds a buffer waiting.
    m_device->getStreamReader()->read(&m_received, 1);
    m_device->getStreamWriter()->write(&test, 1);
    // A positive time limits the wait, 0 fails the run at once, and a negative one sets no
    // time-out.
    if (m_timeoutMs > 0) {
        startTimeout(m_timeoutMs);
    } else if (m_timeoutMs == 0) {
        notifyFailed();
    }
}

void CCmdIOPTestUART::compare()
{
    // The event can be handled after the time-out has ended the run; the late byte is then
    // ignored.
    if (!isRunning()) return;
    if (m_received == 'B') {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdIOPTestUART::doTerminate()
{
    releaseDevice();
}

// The device must not keep the context as its callback, nor a read into this command.
void CCmdIOPTestUART::releaseDevice()
{
    if (m_device != nullptr) {
        // The callback is removed while the context still exists; the context itself is destroyed
        // last.
        m_device->setCallback(nullptr);
        // Unlocks only what this command has locked, so a lock held by another user stays.
        if (m_locked) {
            m_device->unlock();
            m_locked = false;
        }
        m_device->disable();
        m_device = nullptr;
    }
    m_ready = false;
    m_context.reset();
}

// Stream device

void CCmdIOPStreamDeviceWriter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StreamDeviceName", m_streamDeviceName);
    SERI::stream(context, "AsciiData", m_asciiData);
}

void CCmdIOPStreamDeviceWriter::execute()
{
    uartTraceLine(TCSI::Level::Error, "No stream device: ", m_streamDeviceName, " existing!");
    notifyFailed();
}

// Communication channel

void CCmdIOPTestCommunicationChannel::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Text", m_text);
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
}

void CCmdIOPTestCommunicationChannel::doReset()
{
    IIOPointMGR* points = IIOPointMGR::getInstance();
    // An unknown name leaves the reset without effect and is not traced here.
    if (points == nullptr || !points->existsIOPoint(m_name)) return;
    if (ICommunicationChannel* channel = ICommunicationChannel::fromIOPoint(points->getIOPoint(m_name))) channel->startup();
}

}  // namespace IOPI

/*
 * Turns read requests, answers, timeouts and UART errors into events for one state chart, so that
 * they are worked off one after another on one thread. Entering Reading starts the timer and the
 * device read; whichever of answer, timeout or error is taken first leaves Reading, stops the
 * timer and hands the stored callback its result. setDevice must come before the first read or
 * reset, since the actions use the device and its stream directly.
 */
#include "machine/ASL/CKMTReader.h"

#include <string>

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IStreams.h"
#include "machine/ASL/CAslConfigurations.h"
#include "machine/ASL/CKMT2UartDevice.h"
#include "machine/ASL/TraceChannel.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"

namespace ASL {

namespace {

const char* errorText(std::int32_t code)
{
    switch (code) {
    case 1: return "IOPI::IUartDeviceCB::eError_Parity!";
    case 2: return "IOPI::IUartDeviceCB::eError_Frame!";
    case 3: return "IOPI::IUartDeviceCB::eError_Overrun!";
    case 4: return "IOPI::IUartDeviceCB::eError_Break!";
    case 5: return "IOPI::IUartDeviceCB::eError_BufferOverflow!";
    default: return "IOPI::IUartDeviceCB::eError_None!";
    }
}

}  // namespace

// Rows on kReader hold in both idle and reading, so a stream error is counted and reported even
// with no read running. Idle takes a late tick or answer without effect. No row leaves
// kTerminationPrepared.
struct CKMTReader::CChart : OXF::OMChartOf<CKMTReader, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kReader,              kRoot},
        {kIdle,                kReader},
        {kReading,             kReader},
        {kTerminationPrepared, kRoot},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state   entry                            exit
        // The read starts once its answer time is watched.
        {kReading, {&S::startTimer, &S::readTaken}, &S::stopTimer},
    };
    static constexpr std::int16_t read = evASLRead::eventId;
    static constexpr std::int16_t elapsed = evASLTimeElapsed::eventId;
    static constexpr std::int16_t received = evASLOnStreamReceived::eventId;
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source   trigger                            guard  actions                target
        {kReader,   evASLResetUartDevice::eventId,     {},    &S::doResetUartDevice, kReader},
        {kReader,   evASLDoPrepareTerminate::eventId,  {},    {},                    kTerminationPrepared},
        {kReader,   evASLStreamErrorOccurred::eventId, {},    &S::takeStreamError,   kReader},
        {kIdle,     read,                              {},    {},                    kReading},
        {kIdle,     {elapsed, received},               {},    {},                    OXF::OMStay},
        // A command that was given up still held the read: the new one takes its place.
        {kReading,  read,                              {},    &S::warnReadUnderWay,  kReading},
        {kReading,  elapsed,                           {},    &S::onTimeout,         kIdle},
        {kReading,  received,                          {},    &S::onStreamRead,      kIdle},
    };
};

CKMTReader::CKMTReader(OXF::OMThread* thread) : TAslReactive(thread)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    MSGI::IMsgReceiverThread::setThread(thread);
    // The event for code n sits at index n, which onUartError relies on.
    for (std::size_t code = 0; code < m_evStreamErrors.size(); ++code) {
        m_evStreamErrors[code] = std::make_unique<evASLStreamErrorOccurred>(static_cast<std::int32_t>(code));
    }
    makeChart(CChart::table());
}

CKMTReader::~CKMTReader() = default;

void CKMTReader::setDevice(CKMT2UartDevice* device)
{
    QEL_ASSERT(device != nullptr);
    m_device = device;
    m_streamReader = device->getStreamReader();
}

bool CKMTReader::isStreamReady()
{
    return m_streamReader != nullptr && m_streamReader->isReady();
}

// Callback and time apply at once, buffer and length only when the event is taken. The first two
// are plain members, so the call belongs on the chart's thread. timeoutMs must not be negative, as
// startTimer casts it to unsigned.
void CKMTReader::read(std::uint8_t* buffer, std::int32_t length, IKMTReaderCB* callback, std::int32_t timeoutMs)
{
    QEL_ASSERT(callback != nullptr);
    m_callback = callback;
    m_timeoutMs = timeoutMs;
    sendOrFail(new evASLRead(buffer, length));
}

void CKMTReader::resetUartDevice()
{
    // Only queued, so a read posted right after it starts once the UART has been restarted.
    sendOrFail(new evASLResetUartDevice);
}

std::int32_t CKMTReader::getSensorCount() const
{
    return m_device != nullptr ? m_device->getSensorCount() : 0;
}

const std::uint8_t* CKMTReader::getSensorBuffer(std::int32_t index) const
{
    return m_device != nullptr ? m_device->getSensorBuffer(index) : nullptr;
}

void CKMTReader::enableSensor(std::int32_t index)
{
    if (m_device != nullptr) m_device->enableSensor(index);
}

void CKMTReader::disableSensor(std::int32_t index)
{
    if (m_device != nullptr) m_device->disableSensor(index);
}

void CKMTReader::onUartError(std::int32_t code)
{
    // Code 3 picks event 3; 0, 7 or -1 pick event 0. The array keeps ownership of the event, which
    // is posted again for the next such error.
    const std::size_t index = code >= 1 && code <= 5 ? static_cast<std::size_t>(code) : 0;
    QEL_ASSERT(send(m_evStreamErrors[index].get()));
}

void CKMTReader::notifyStreamReceived()
{
    QEL_ASSERT(send(&m_evStreamReceived));
}

void CKMTReader::receive(const MSGI::CMsgTimer&)
{
    sendOrFail(new evASLTimeElapsed);
}

void CKMTReader::readTaken()
{
    // Both rows into kReading are triggered by evASLRead, so the event taken has this type. The
    // answer is reported later by its own event, so the result of the stream's read is not used.
    const auto& read = OXF::takenEvent<evASLRead>(*this);
    m_streamReader->read(read.buffer, read.count);
}

void CKMTReader::warnReadUnderWay()
{
    trace(TCSI::Level::Warning, "CKMTReader::read while reading: the read under way is given up");
}

void CKMTReader::takeStreamError()
{
    onStreamErrorOccurred(OXF::takenEvent<evASLStreamErrorOccurred>(*this).code);
}

// Forgets the callback before it is called: the command may start its next read from inside the
// call, and clearing afterwards would wipe out that read's callback.
IKMTReaderCB* CKMTReader::takeCallback()
{
    IKMTReaderCB* callback = m_callback;
    m_callback = nullptr;
    return callback;
}

void CKMTReader::onStreamRead()
{
    m_streamErrorCount = 0;
    if (IKMTReaderCB* callback = takeCallback()) {
        callback->onAnswerReceived();
    } else {
        trace(TCSI::Level::Info, " CKMTReader::onStreamRead but Callback not set!");
    }
}

void CKMTReader::onTimeout()
{
    trace(TCSI::Level::Info, " CKMTReader::onTimeout");
    // Queued ahead of the callback, so a read that the command posts as its retry comes behind the
    // reset.
    resetUartDevice();
    if (IKMTReaderCB* callback = takeCallback()) callback->onAnswerTimeout();
}

void CKMTReader::doResetUartDevice()
{
    trace(TCSI::Level::Info, "doResetUartDevice");
    // This makes the device forget the reads still pending; without it the next read would only
    // swap the buffer.
    m_device->disable();
    const bool started = m_device->enable();
    QEL_ASSERT(started);
}

void CKMTReader::onStreamErrorOccurred(std::int32_t code)
{
    resetUartDevice();
    // Without a configuration the limit is 2: the first two errors in a row find the count at 0
    // and 1 and allow a retry, the third finds 2, allows none and sets the count back to 0.
    const std::uint16_t limit = m_configuration != nullptr ? m_configuration->getOnStreamErrorRetryCounterMax() : 2;
    const bool retry = m_streamErrorCount < limit;
    IKMTReaderCB* callback = takeCallback();
    if (callback != nullptr) callback->onStreamError(retry);
    reportError(code);
    m_streamErrorCount = retry ? static_cast<std::uint16_t>(m_streamErrorCount + 1) : 0;
}

void CKMTReader::reportError(std::int32_t code)
{
    const std::string message = std::string("Error: KMT Serial Interface: ") + errorText(code);
    // Without an exception manager only the trace below tells which error came.
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance()) {
        exm->throwException(new EXMI::CQEL_HwError(message.c_str(), 0));
    }
    trace(TCSI::Level::Warning, "Exception occurred: ", message);
}

}  // namespace ASL

#include "machine/ASL/CKMTReader.h"

#include <string>

#include "framework/OXF/OMStateOf.h"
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

struct CKMTReader::CStates {
    explicit CStates(CKMTReader& owner)
        : root(owner, kRoot), reader(owner, kReader, &root), idle(owner, kIdle, &reader, &root),
          reading(owner, kReading, &reader, &root), terminationPrepared(owner, kTerminationPrepared, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CKMTReader> root;
    OXF::OMOrStateOf<CKMTReader> reader;
    OXF::OMLeafStateOf<CKMTReader> idle;
    OXF::OMLeafStateOf<CKMTReader> reading;
    OXF::OMLeafStateOf<CKMTReader> terminationPrepared;
};

CKMTReader::CKMTReader(OXF::OMThread* thread) : OMReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    MSGI::IMsgReceiverThread::setThread(thread);
    for (std::size_t code = 0; code < m_evStreamErrors.size(); ++code) {
        m_evStreamErrors[code] = std::make_unique<evASLStreamErrorOccurred>(static_cast<std::int32_t>(code));
    }
    setRootState(&m_states->root);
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

void CKMTReader::read(std::uint8_t* buffer, std::int32_t length, IKMTReaderCB* callback, std::int32_t timeoutMs)
{
    QEL_ASSERT(callback != nullptr);
    m_callback = callback;
    m_timeoutMs = timeoutMs;
    sendOrFail(new evASLRead(buffer, length));
}

void CKMTReader::resetUartDevice()
{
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
    const std::size_t index = code >= 1 && code <= 5 ? static_cast<std::size_t>(code) : 0;
    QEL_ASSERT(send(m_evStreamErrors[index].get()));
}

void CKMTReader::notifyStreamReceived()
{
    QEL_ASSERT(send(&m_evStreamReceived));
}

void CKMTReader::doStart(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CKMTReader::doPrepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

bool CKMTReader::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kReader: return m_states->reader.isIn();
    case kIdle: return m_states->idle.isIn();
    case kReading: return m_states->reading.isIn();
    case kTerminationPrepared: return m_states->terminationPrepared.isIn();
    }
    return false;
}

void CKMTReader::receive(const MSGI::CMsgTimer&)
{
    sendOrFail(new evASLTimeElapsed);
}

void CKMTReader::entryAction(int state)
{
    if (state == kReading) startPeriodic(static_cast<std::uint32_t>(m_timeoutMs));
}

void CKMTReader::exitAction(int state)
{
    if (state == kReading) stop();
}

int CKMTReader::defaultTransition(int state)
{
    if (state == kRoot) return m_states->reader.enterDefault();
    return m_states->idle.enterDefault();
}

int CKMTReader::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    switch (state) {
    case kReader:
        if (is(evASLResetUartDevice::eventId)) {
            m_states->reader.exitState();
            doResetUartDevice();
            m_states->reader.enterDefault();
            return eventConsumed;
        }
        if (is(evASLDoPrepareTerminate::eventId)) {
            m_states->reader.exitState();
            m_states->terminationPrepared.enterDefault();
            return eventConsumed;
        }
        if (is(evASLStreamErrorOccurred::eventId)) {
            m_states->reader.exitState();
            onStreamErrorOccurred(static_cast<const evASLStreamErrorOccurred&>(*event).code);
            m_states->reader.enterDefault();
            return eventConsumed;
        }
        break;
    case kIdle:
        if (is(evASLRead::eventId)) {
            const auto& read = static_cast<const evASLRead&>(*event);
            m_states->idle.exitState();
            m_states->reading.enterDefault();
            m_streamReader->read(read.buffer, read.count);
            return eventConsumed;
        }
        if (is(evASLTimeElapsed::eventId) || is(evASLOnStreamReceived::eventId)) return eventConsumed;
        break;
    case kReading:
        if (is(evASLRead::eventId)) {
            // A command that was given up still held the read: the new one takes its place.
            trace(TCSI::Level::Warning, "CKMTReader::read while reading: the read under way is given up");
            const auto& read = static_cast<const evASLRead&>(*event);
            m_states->reading.exitState();
            m_states->reading.enterDefault();
            m_streamReader->read(read.buffer, read.count);
            return eventConsumed;
        }
        if (is(evASLTimeElapsed::eventId)) {
            m_states->reading.exitState();
            onTimeout();
            m_states->idle.enterDefault();
            return eventConsumed;
        }
        if (is(evASLOnStreamReceived::eventId)) {
            m_states->reading.exitState();
            onStreamRead();
            m_states->idle.enterDefault();
            return eventConsumed;
        }
        break;
    case kTerminationPrepared: return eventConsumed;
    default: break;
    }
    return 0;
}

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
    resetUartDevice();
    if (IKMTReaderCB* callback = takeCallback()) callback->onAnswerTimeout();
}

void CKMTReader::doResetUartDevice()
{
    trace(TCSI::Level::Info, "doResetUartDevice");
    m_device->disable();
    const bool started = m_device->enable();
    QEL_ASSERT(started);
}

void CKMTReader::onStreamErrorOccurred(std::int32_t code)
{
    resetUartDevice();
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
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance()) {
        exm->throwException(new EXMI::CQEL_HwError(message.c_str(), 0));
    }
    trace(TCSI::Level::Warning, "Exception occurred: ", message);
}

}  // namespace ASL

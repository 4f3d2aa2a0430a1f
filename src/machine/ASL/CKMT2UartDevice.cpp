/*
 * Spreads each client request over up to two sensor UARTs and joins their completions into one
 * client callback. The client's stream objects forward to read and write, which count one pending
 * completion per active sensor. Relays post the sensors' callbacks as events, whose handling on
 * the constructing thread counts down and calls the client at zero. In measurement mode the
 * accumulators decide instead. setCallback has to come before the first request, because the
 * relays are attached to the sensors only there.
 */
#include "machine/ASL/CKMT2UartDevice.h"

#include <algorithm>
#include <cstring>

#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "machine/ASL/ASLEvents.h"

namespace ASL {

// Turns the callbacks of one sensor UART, on whatever thread they come, into events on the
// device's thread.
class CKMT2UartDevice::CUartCB : public OXF::OMReactive, public IOPI::IUartDeviceCB {
public:
    CUartCB(CKMT2UartDevice& device, std::int32_t index, OXF::OMThread* thread)
        : OMReactive(thread), m_device(device), m_index(index)
    {
    }
    void onError(EErrorCode code) override { post(evASLKMT2Uart::kError, code); }
    void onDataReceived() override { post(evASLKMT2Uart::kStreamReceived, 0); }
    void onDataSent() override { post(evASLKMT2Uart::kStreamSent, 0); }

    // The event carries only kind and value, so m_index supplies the sensor it came from. Events
    // of other types go to the base class.
    int processEvent(OXF::IOxfEvent* event) override
    {
        if (!event->isTypeOf(evASLKMT2Uart::eventId)) return OMReactive::processEvent(event);
        const auto& relayed = static_cast<const evASLKMT2Uart&>(*event);
        switch (relayed.kind) {
        case evASLKMT2Uart::kStreamReceived: m_device.onStreamReceived(m_index); break;
        case evASLKMT2Uart::kStreamSent: m_device.onStreamSent(m_index); break;
        default: m_device.onError(relayed.value); break;
        }
        return eventConsumed;
    }

private:
    // Runs on the thread of the UART's callback and therefore touches no device state.
    void post(std::int32_t kind, std::int32_t value) { sendOrFail(new evASLKMT2Uart(kind, value)); }

    CKMT2UartDevice& m_device;
    std::int32_t m_index;
};

class CKMT2UartDevice::CClientStreamReader : public IOPI::IStreamReader {
public:
    explicit CClientStreamReader(CKMT2UartDevice& device) : m_device(device) {}
    std::int32_t getStatus() override { return unsupported(); }
    bool isReady() override { return true; }
    std::int32_t read(std::uint8_t* buffer, std::int32_t length) override { return m_device.read(buffer, length); }
    std::int32_t write(const std::uint8_t*, std::int32_t) override { return unsupported(); }

private:
    static std::int32_t unsupported()
    {
        QEL_ASSERT(false);
        return 0;
    }
    CKMT2UartDevice& m_device;
};

class CKMT2UartDevice::CClientStreamWriter : public IOPI::IStreamWriter {
public:
    explicit CClientStreamWriter(CKMT2UartDevice& device) : m_device(device) {}
    std::int32_t getStatus() override { return unsupported(); }
    bool isReady() override { return true; }
    std::int32_t read(std::uint8_t*, std::int32_t) override { return unsupported(); }
    std::int32_t write(const std::uint8_t* data, std::int32_t length) override { return m_device.write(data, length); }

private:
    static std::int32_t unsupported()
    {
        QEL_ASSERT(false);
        return 0;
    }
    CKMT2UartDevice& m_device;
};

CKMT2UartDevice::CKMT2UartDevice(IOPI::IUartDevice* first, IOPI::IUartDevice* second)
{
    OXF::OMThread* thread = THM::CThreadMgr::instance().getCurrentWorkingThread();
    for (IOPI::IUartDevice* sensor : {first, second}) {
        if (sensor == nullptr) continue;
        // Taken before the push, so one index addresses the sensor, its relay, its streams, its
        // receive buffer and its accumulator. A null first sensor leaves no gap: with (null, B), B
        // becomes sensor 0.
        const auto index = static_cast<std::int32_t>(m_sensors.size());
        m_active[static_cast<std::size_t>(index)] = true;
        m_relays.push_back(std::make_unique<CUartCB>(*this, index, thread));
        m_sensors.push_back(sensor);
        m_sensorReaders.push_back(sensor->getStreamReader());
        m_sensorWriters.push_back(sensor->getStreamWriter());
    }
    m_clientReader = std::make_unique<CClientStreamReader>(*this);
    m_clientWriter = std::make_unique<CClientStreamWriter>(*this);
    clearAccumulators();
}

CKMT2UartDevice::~CKMT2UartDevice()
{
    // The relays die with this object, so the sensors must let go of them first; the sensors
    // therefore have to outlive this device.
    for (IOPI::IUartDevice* sensor : m_sensors) sensor->setCallback(nullptr);
}

std::int32_t CKMT2UartDevice::getRangeMax()
{
    QEL_ASSERT(false);
    return 0;
}

std::int32_t CKMT2UartDevice::getRangeMin()
{
    QEL_ASSERT(false);
    return 0;
}

IOPI::IStreamReader* CKMT2UartDevice::getStreamReader()
{
    return m_clientReader.get();
}

IOPI::IStreamWriter* CKMT2UartDevice::getStreamWriter()
{
    return m_clientWriter.get();
}

bool CKMT2UartDevice::lock()
{
    bool all = true;
    // The call stands left of && so that the second sensor is asked even when the first refuses.
    // Without sensors the result is true.
    for (IOPI::IUartDevice* sensor : m_sensors) all = sensor->lock() && all;
    return all;
}

bool CKMT2UartDevice::unlock()
{
    bool all = true;
    for (IOPI::IUartDevice* sensor : m_sensors) all = sensor->unlock() && all;
    return all;
}

bool CKMT2UartDevice::setCallback(IOPI::IUartDeviceCB* callback)
{
    m_clientCallback = callback;
    for (std::size_t i = 0; i < m_sensors.size(); ++i) {
        m_sensors[i]->setCallback(callback != nullptr ? m_relays[i].get() : nullptr);
    }
    return true;
}

bool CKMT2UartDevice::setSettings(const CUartSettings* settings)
{
    bool all = true;
    for (IOPI::IUartDevice* sensor : m_sensors) all = sensor->setSettings(settings) && all;
    return all;
}

bool CKMT2UartDevice::disable()
{
    bool all = true;
    for (std::size_t i = 0; i < m_sensors.size(); ++i) {
        if (m_active[i]) all = m_sensors[i]->disable() && all;
    }
    // With the count at zero the next read starts fresh sensor reads instead of only swapping the
    // caller's buffer.
    m_pendingReads = 0;
    m_pendingWrites = 0;
    clearAccumulators();
    return all;
}

bool CKMT2UartDevice::enable()
{
    bool all = true;
    for (std::size_t i = 0; i < m_sensors.size(); ++i) {
        if (m_active[i]) all = m_sensors[i]->enable() && all;
    }
    return all;
}

bool CKMT2UartDevice::startup()
{
    bool all = true;
    for (IOPI::IUartDevice* sensor : m_sensors) all = sensor->startup() && all;
    return all;
}

std::int32_t CKMT2UartDevice::read(std::uint8_t* buffer, std::int32_t length)
{
    QEL_ASSERT(length >= 0 && length <= kBufferSize);
    m_callerBuffer = buffer;
    m_callerLength = length;
    // While reads are pending, a call only exchanges the caller's buffer and length. In
    // measurement mode with two sensors, a record takes the count from 2 to 1 and the restarted
    // read lifts it to 2 again, so the client's next read merely names the next destination. With
    // no active sensor nothing starts and no completion follows.
    if (m_pendingReads == 0) {
        for (std::int32_t i = 0; i < getSensorCount(); ++i) {
            if (m_active[static_cast<std::size_t>(i)]) startSensorRead(i, length);
        }
    }
    return length;
}

void CKMT2UartDevice::startSensorRead(std::int32_t index, std::int32_t length)
{
    const auto i = static_cast<std::size_t>(index);
    ++m_pendingReads;
    m_sensorReaders[i]->read(m_receive[i].data(), length);
}

std::int32_t CKMT2UartDevice::write(const std::uint8_t* data, std::int32_t length)
{
    m_measuring = data != nullptr && length > 0 && data[0] == '1';
    if (m_measuring) clearAccumulators();
    for (std::size_t i = 0; i < kMaxSensors; ++i) {
        // Only the first byte is cleared; the rest keeps the bytes of the previous answer.
        m_receive[i][0] = 0;
    }
    // A confirmation that came after disable may have taken the count below zero, so it is set
    // anew and not just increased.
    m_pendingWrites = 0;
    for (std::size_t i = 0; i < m_sensors.size(); ++i) {
        if (!m_active[i]) continue;
        ++m_pendingWrites;
        m_sensorWriters[i]->write(data, length);
    }
    return 0;
}

const std::uint8_t* CKMT2UartDevice::getSensorBuffer(std::int32_t index) const
{
    if (index < 0 || index >= getSensorCount()) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    return m_active[i] ? m_receive[i].data() : nullptr;
}

void CKMT2UartDevice::enableSensor(std::int32_t index)
{
    QEL_ASSERT(index == 0 || index == 1);
    if (index >= getSensorCount()) return;
    const auto i = static_cast<std::size_t>(index);
    if (m_active[i]) return;
    m_active[i] = true;
    m_sensors[i]->enable();
}

void CKMT2UartDevice::disableSensor(std::int32_t index)
{
    QEL_ASSERT(index == 0 || index == 1);
    if (index >= getSensorCount()) return;
    const auto i = static_cast<std::size_t>(index);
    m_active[i] = false;
    m_sensors[i]->disable();
}

bool CKMT2UartDevice::isSensorActive(std::int32_t index) const
{
    return index >= 0 && index < getSensorCount() && m_active[static_cast<std::size_t>(index)];
}

void CKMT2UartDevice::onStreamReceived(std::int32_t index)
{
    if (m_pendingReads <= 0) return;
    --m_pendingReads;
    const auto i = static_cast<std::size_t>(index);
    if (m_clientCallback == nullptr) return;
    if (!m_measuring) {
        // With two sensors the first answer takes the count from 2 to 1 and returns here; the
        // second takes it to 0 and completes the read.
        if (m_pendingReads > 0) return;
        if (m_callerBuffer != nullptr && m_callerLength > 0) {
            std::memcpy(m_callerBuffer, m_receive[i].data(), static_cast<std::size_t>(m_callerLength));
        }
        m_clientCallback->onDataReceived();
        return;
    }
    if (!m_accumulator[i].add(m_receive[i].data())) return;
    // Restarted before delivery, so that the count stays above zero while the client reacts. The
    // accumulator has already taken the bytes, so the same receive buffer can be filled again.
    startSensorRead(index, 3);
    if (allAccumulated()) deliverRecord();
}

// An inactive sensor does not hold up the record. A faster one keeps accumulating while it waits:
// 's', 4, 2 and 's', 6, 2 from sensor 0 before sensor 1 answers give x0 = 5, y0 = 2 and count0 =
// 2.
bool CKMT2UartDevice::allAccumulated() const
{
    for (std::size_t i = 0; i < m_sensors.size(); ++i) {
        if (m_active[i] && !m_accumulator[i].hasRecord()) return false;
    }
    return true;
}

void CKMT2UartDevice::deliverRecord()
{
    if (m_callerBuffer != nullptr) {
        // The caller's length limits each three-byte half, not the whole record. Length 2 fills
        // bytes 0, 1, 3 and 4, while the counts still go to bytes 6 and 7.
        const auto part = static_cast<std::size_t>(std::min(m_callerLength, 3));
        const kmt::CMotionSum& a = m_accumulator[0];
        const kmt::CMotionSum& b = m_accumulator[1];
        // The casts keep the bit pattern: x = -2 goes out as 254.
        const std::uint8_t first[3] = {a.first, static_cast<std::uint8_t>(a.x), static_cast<std::uint8_t>(a.y)};
        const std::uint8_t second[3] = {b.first, static_cast<std::uint8_t>(b.x), static_cast<std::uint8_t>(b.y)};
        std::memcpy(m_callerBuffer, first, part);
        std::memcpy(m_callerBuffer + 3, second, part);
        m_callerBuffer[6] = a.count;
        m_callerBuffer[7] = b.count;
    }
    // Cleared before the callback, so that the next record starts from nothing whatever the client
    // calls from there. With a null caller buffer the sums are discarded.
    clearAccumulators();
    m_clientCallback->onDataReceived();
}

void CKMT2UartDevice::onStreamSent(std::int32_t)
{
    --m_pendingWrites;
    // Testing for exactly zero keeps a confirmation that comes after disable silent: it takes the
    // count to -1.
    if (m_pendingWrites == 0 && m_clientCallback != nullptr) m_clientCallback->onDataSent();
}

void CKMT2UartDevice::onError(std::int32_t code)
{
    if (m_clientCallback != nullptr) m_clientCallback->onError(static_cast<IOPI::IUartDeviceCB::EErrorCode>(code));
}

void CKMT2UartDevice::clearAccumulators()
{
    m_accumulator = {};
}

}  // namespace ASL

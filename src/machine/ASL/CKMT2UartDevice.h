// The sensor foot's one or two sensors, each on a UART of its own ("uartKmt" for sensor 0,
// "uartKmt2" for sensor 1), behind one UART device, so the stream reader and writer talk to
// the foot as to one UART. A request goes to every active sensor; a read is complete when
// every active sensor has answered: the caller's buffer gets the answer of the sensor that
// answered last, and each sensor's answer stays readable with getSensorBuffer.
//
// Measurement mode (from a write whose first byte is '1' to the next write): the sensors send
// records 's', x, y (signed bytes) on their own. Per sensor x and y are summed in wrapping
// 8-bit arithmetic, halved (toward zero) from the second record on, and counted; once every
// active sensor has a record the combined record is delivered into the latest caller buffer
// (at least 8 bytes): 's', x0, y0, 's' (0 without sensor 1), x1, y1, count0, count1. A record
// that does not begin with 's' is dropped and that sensor is read no further.
//
// Built on a worker thread (the framework main thread or an unknown thread is a failed check).
// The sensor UARTs may call back on any thread: a relay per sensor turns each callback into an
// event on that thread, so counts and buffers change only there. A completion that finds no
// read pending (one that comes after a reset) is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/IOPI/IStreams.h"
#include "io/IOPI/IUartDevice.h"
#include "machine/ASL/KmtAnswers.h"

namespace ASL {

class CKMT2UartDevice : public IOPI::IUartDevice {
public:
    static constexpr std::int32_t kBufferSize = 100;
    static constexpr std::int32_t kMaxSensors = 2;

    // The second sensor may be null; so may the first (a device without sensors).
    CKMT2UartDevice(IOPI::IUartDevice* first, IOPI::IUartDevice* second);
    ~CKMT2UartDevice() override;

    // Numeric range: not supported (failed checks).
    std::int32_t getRangeMax() override;
    std::int32_t getRangeMin() override;
    IOPI::IStreamReader* getStreamReader() override;
    IOPI::IStreamWriter* getStreamWriter() override;
    // Asked of every sensor: true when all answer true.
    bool lock() override;
    bool unlock() override;
    bool setCallback(IOPI::IUartDeviceCB* callback) override;
    bool setSettings(const CUartSettings* settings) override;

    // Every active sensor; stopping also forgets the pending reads and writes and clears the
    // accumulators (the measurement flag and the caller buffer stay).
    bool disable() override;
    bool enable() override;
    // Every sensor, active or not.
    bool startup() override;

    // Keeps the buffer (may be null) and length for the answer; starts a read of length bytes
    // (at most kBufferSize) on every active sensor unless reads are pending.
    std::int32_t read(std::uint8_t* buffer, std::int32_t length);
    // Sends the bytes to every active sensor; a first byte '1' enters measurement mode.
    std::int32_t write(const std::uint8_t* data, std::int32_t length);

    std::int32_t getSensorCount() const { return static_cast<std::int32_t>(m_sensors.size()); }
    // The last answer of an active sensor (its first byte is 0 until the sensor answers a
    // write); null for an inactive sensor or an index beyond the sensors.
    const std::uint8_t* getSensorBuffer(std::int32_t index) const;
    // Index 0 or 1 (else a failed check); an index beyond the sensors does nothing.
    void enableSensor(std::int32_t index);
    void disableSensor(std::int32_t index);
    bool isSensorActive(std::int32_t index) const;
    bool isMeasuring() const { return m_measuring; }

    // From the relays, on the device's thread.
    void onStreamReceived(std::int32_t index);
    void onStreamSent(std::int32_t index);
    void onError(std::int32_t code);

private:
    class CUartCB;
    class CClientStreamReader;
    class CClientStreamWriter;

    void clearAccumulators();
    bool allAccumulated() const;
    void startSensorRead(std::int32_t index, std::int32_t length);
    void deliverRecord();

    std::uint8_t* m_callerBuffer = nullptr;
    std::int32_t m_callerLength = 0;
    std::int32_t m_pendingReads = 0;
    std::int32_t m_pendingWrites = 0;
    bool m_measuring = false;
    std::array<bool, kMaxSensors> m_active{};
    std::array<std::array<std::uint8_t, kBufferSize>, kMaxSensors> m_receive{};
    std::array<kmt::CMotionSum, kMaxSensors> m_accumulator{};
    std::unique_ptr<CClientStreamReader> m_clientReader;
    std::unique_ptr<CClientStreamWriter> m_clientWriter;
    std::vector<std::unique_ptr<CUartCB>> m_relays;
    IOPI::IUartDeviceCB* m_clientCallback = nullptr;
    std::vector<IOPI::IUartDevice*> m_sensors;
    std::vector<IOPI::IStreamReader*> m_sensorReaders;
    std::vector<IOPI::IStreamWriter*> m_sensorWriters;
};

}  // namespace ASL

// Reads the answers of the sensor-foot commands, one read at a time, on the stitch regulation's
// thread, and watches the answer time (100 ms unless the command gives another). An answer
// calls the command's onAnswerReceived; no answer in time queues a UART reset and calls
// onAnswerTimeout. A stream error of the UART queues a reset, raises a CQEL_HwError
// ("Error: KMT Serial Interface: " and the error) with a Warning, and calls onStreamError:
// with retry while fewer errors in a row than ON_STREAM_ERROR_RETRY_COUNTER_MAX of the
// configuration came, else without, and the count starts again; an answer clears the count.
// Each report goes to the callback of the current read, which is then forgotten.
//
// States: Reader (idle, reading) and terminationPrepared, which takes nothing. A read while
// one runs (that of a command given up by its runner) replaces it, with a Warning. The events
// of the device callbacks (stream received, the six stream errors) are made once and posted
// again, so the callback path never allocates.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/TAslReactive.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace IOPI {
class IStreamReader;
}

namespace ASL {

class CAslConfigurations;
class CKMT2UartDevice;

class IKMTReaderCB {
public:
    virtual ~IKMTReaderCB() = default;
    virtual void onAnswerReceived() = 0;
    virtual void onAnswerTimeout() = 0;
    virtual void onStreamError(bool retry) = 0;
};

class CKMTReader : public TAslReactive<CKMTReader>, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    enum State { kRoot, kReader, kIdle, kReading, kTerminationPrepared };
    static constexpr std::int32_t kDefaultTimeoutMs = 100;

    // On that worker thread, which must be the calling one.
    explicit CKMTReader(OXF::OMThread* thread);
    ~CKMTReader() override;

    void setConfiguration(CAslConfigurations* configuration) { m_configuration = configuration; }
    // Null is a failed check.
    void setDevice(CKMT2UartDevice* device);
    bool isStreamReady();

    // Reads length bytes into the buffer (null: the answers stay in the sensor buffers); the
    // callback must not be null.
    void read(std::uint8_t* buffer, std::int32_t length, IKMTReaderCB* callback,
              std::int32_t timeoutMs = kDefaultTimeoutMs);
    void resetUartDevice();

    std::int32_t getSensorCount() const;
    const std::uint8_t* getSensorBuffer(std::int32_t index) const;
    void enableSensor(std::int32_t index);
    void disableSensor(std::int32_t index);

    // From the device callback, on any thread.
    void onUartError(std::int32_t code);
    void notifyStreamReceived();

    std::uint16_t getStreamErrorCount() const { return m_streamErrorCount; }

    void receive(const MSGI::CMsgTimer& tick) override;

private:
    struct CChart;

    // The actions of the rows, on the event taken.
    void startTimer() { startPeriodic(static_cast<std::uint32_t>(m_timeoutMs)); }
    void stopTimer() { stop(); }
    void readTaken();
    void warnReadUnderWay();
    void takeStreamError();
    IKMTReaderCB* takeCallback();
    void onStreamRead();
    void onTimeout();
    void doResetUartDevice();
    void onStreamErrorOccurred(std::int32_t code);
    void reportError(std::int32_t code);

    evASLOnStreamReceived m_evStreamReceived;
    std::array<std::unique_ptr<evASLStreamErrorOccurred>, 6> m_evStreamErrors;
    std::uint16_t m_streamErrorCount = 0;
    std::int32_t m_timeoutMs = kDefaultTimeoutMs;
    CAslConfigurations* m_configuration = nullptr;
    CKMT2UartDevice* m_device = nullptr;
    IKMTReaderCB* m_callback = nullptr;
    IOPI::IStreamReader* m_streamReader = nullptr;
};

}  // namespace ASL

// A UART point (names beginning with "uart"): a serial byte stream to an accessory or module
// with settings, exclusive use (lock, unlock), a reader and a writer, and one callback that
// reports completed transfers and line errors.
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class IStreamReader;
class IStreamWriter;

// Not deleted through this interface.
class IUartDeviceCB {
public:
    enum EErrorCode : std::int32_t {
        eError_None = 0,
        eError_Parity = 1,
        eError_Frame = 2,
        eError_Overrun = 3,
        eError_Break = 4,
        eError_BufferOverflow = 5,
    };

    // A line error.
    virtual void onError(EErrorCode code) = 0;
    // The pending read is complete.
    virtual void onDataReceived() = 0;
    // The pending write is complete.
    virtual void onDataSent() = 0;

protected:
    ~IUartDeviceCB() = default;
};

class IUartDevice : public INumericIOPoint {
public:
    // The line settings a caller owns and hands to setSettings. Only the baud rate is set by
    // the system's users; the other options keep their defaults.
    class CUartSettings {
    public:
        std::int32_t getBaudrate() const { return m_baudrate; }
        void setBaudrate(std::int32_t baudrate) { m_baudrate = baudrate; }
        std::int32_t getDataBits() const { return m_dataBits; }
        CUartSettings& setDataBits(std::int32_t bits) { m_dataBits = bits; return *this; }
        std::uint8_t getParity() const { return m_parity; }
        CUartSettings& setParity(std::uint8_t parity) { m_parity = parity; return *this; }
        std::uint8_t getStopBits() const { return m_stopBits; }
        CUartSettings& setStopBits(std::uint8_t stopBits) { m_stopBits = stopBits; return *this; }
        std::uint8_t getHandshake() const { return m_handshake; }
        CUartSettings& setHandshake(std::uint8_t handshake) { m_handshake = handshake; return *this; }
        std::int32_t getReadTimeout() const { return m_readTimeout; }
        CUartSettings& setReadTimeout(std::int32_t timeout) { m_readTimeout = timeout; return *this; }
        std::int32_t getWriteTimeout() const { return m_writeTimeout; }
        CUartSettings& setWriteTimeout(std::int32_t timeout) { m_writeTimeout = timeout; return *this; }

    private:
        std::int32_t m_baudrate = 9600;
        std::int32_t m_dataBits = 8;
        std::uint8_t m_parity = 0;
        std::uint8_t m_stopBits = 0;
        std::uint8_t m_handshake = 0;
        std::int32_t m_readTimeout = 0;
        std::int32_t m_writeTimeout = 0;
    };

    virtual IStreamReader* getStreamReader() = 0;
    virtual IStreamWriter* getStreamWriter() = 0;
    // Takes the device for one user; false while another user holds it. True by default.
    virtual bool lock();
    // The callback of transfers and line errors; null clears it.
    virtual bool setCallback(IUartDeviceCB* callback) = 0;
    virtual bool setSettings(const CUartSettings* settings) = 0;
    // Releases the device. True by default.
    virtual bool unlock();

    static IUartDevice* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI

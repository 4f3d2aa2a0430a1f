// The raw bytes of the embroidery module's serial link: bytes to send with the size of the
// expected response, bytes received, and the baud rate of a named serial device. The two byte
// messages trace their data in hexadecimal (at most 34 bytes, then " ..." and the length).
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace EBYI {

class CMsgEBYSendData : public MSGI::TMessage<CMsgEBYSendData> {
    QEL_MESSAGE(CMsgEBYSendData);

    CMsgEBYSendData() = default;
    CMsgEBYSendData(std::string dataToSend, std::int32_t responseSize)
        : m_dataToSend(std::move(dataToSend)), m_responseSize(responseSize)
    {
    }
    const std::string& getDataToSend() const { return m_dataToSend; }
    std::int32_t getResponseSize() const { return m_responseSize; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "DataToSend", m_dataToSend);
        SERI::stream(c, "ResponseSize", m_responseSize);
    }
    void traceSent(const char* senderName) override;

private:
    std::string m_dataToSend;
    std::int32_t m_responseSize = 0;
};

class CMsgEBYReceiveData : public MSGI::TMessage<CMsgEBYReceiveData> {
    QEL_MESSAGE(CMsgEBYReceiveData);

    CMsgEBYReceiveData() = default;
    explicit CMsgEBYReceiveData(std::string dataReceived) : m_dataReceived(std::move(dataReceived)) {}
    const std::string& getDataReceived() const { return m_dataReceived; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "DataReceived", m_dataReceived); }
    void traceSent(const char* senderName) override;

private:
    std::string m_dataReceived;
};

class CMsgEBYSetUartDeviceBaudrate : public MSGI::TMessage<CMsgEBYSetUartDeviceBaudrate> {
    QEL_MESSAGE(CMsgEBYSetUartDeviceBaudrate);

    CMsgEBYSetUartDeviceBaudrate() = default;
    CMsgEBYSetUartDeviceBaudrate(std::string uartDeviceName, std::int32_t baudrate)
        : m_uartDeviceName(std::move(uartDeviceName)), m_baudrate(baudrate)
    {
    }
    const std::string& getUartDeviceName() const { return m_uartDeviceName; }
    std::int32_t getBaudrate() const { return m_baudrate; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "UartDeviceName", m_uartDeviceName);
        SERI::stream(c, "Baudrate", m_baudrate);
    }

private:
    std::string m_uartDeviceName;
    std::int32_t m_baudrate = 0;
};

// The traced form of the bytes: "0x%02X " each, and after the 34th " ...<length> ".
std::string hexTraceOf(const std::string& bytes);

}  // namespace EBYI

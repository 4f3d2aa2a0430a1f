// The script commands that drive serial devices. Their texts go straight to the channel
// "CCmdIOPUartReadNumericValue" (level Warning at start), which the IIC and thread-tension
// commands share:
//
//   CCmdIOPUartWriteAsciiString   "UartDeviceName", "AsciiData": writes the text (without a
//                                 terminating zero); fails after 100 ms without completion.
//   CCmdIOPUartReadNumericValue   "UartDeviceName", "VariableName": reads byte by byte (each
//                                 within 500 ms) up to one valid line "+ddddd.d g\r\n" (sign,
//                                 five digits, point, digit, blank, g, CR, LF) and sets the
//                                 variable to its number (CNumericFrameReader.h).
//   CCmdIOPUartDeviceSetBaudrate  "UartDeviceName", "Baudrate": applies the baud rate, every
//                                 other setting at its default.
//   CCmdIOPTestUART               "Name", "TimeoutMs": sends "B" and succeeds when "B" comes
//                                 back (TimeoutMs as for waiting commands).
//   CCmdIOPStreamDeviceWriter     "StreamDeviceName", "AsciiData": no stream device exists in
//                                 this system; the command fails at once with an Error line.
//   CCmdIOPTestCommunicationChannel "Name", "Text", "TimeoutMs": prepares the channel when it
//                                 exists and succeeds.
//
// A UART that does not exist or is held by another user fails the read and write commands at
// once ("No Uart: <name> existing!"); a completion that comes after the command ended is
// ignored. Everything runs on the session's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "io/IOPI/CNumericFrameReader.h"
#include "io/IOPI/CUartDevice.h"
#include "io/IOPI/IUartDevice.h"

#include "framework/TCSI/CTraceChannel.h"

namespace IOPI {

// The channel of the UART, stream and IIC commands.
TCSI::CTraceChannel& uartCommandChannel();

// A line of the serial commands straight to their channel.
template <class... Items>
void traceCommandLine(TCSI::CTraceChannel& channel, std::int32_t level, const Items&... items)
{
    QEL_TRACE(channel, level, TCSI::Category::Default, items...);
}
// A byte as the invalid-character lines show it ("0x%2x").
std::string hexByte(std::uint8_t c);

// The device wrapper of a command, on the session's thread: made once, started at each run.
// False (traced "No Uart: <name> existing!") when no device could be acquired.
bool startUartDevice(CMDI::ICmd& command, std::unique_ptr<CUartDevice>& device, const std::string& name);

class CCmdIOPUartWriteAsciiString : public CMDI::TCmd<CCmdIOPUartWriteAsciiString>,
                                    public CUartDevice::CUartDeviceWriteCB {
    QEL_COMMAND(CCmdIOPUartWriteAsciiString);
    ~CCmdIOPUartWriteAsciiString() override;
    void serialize(SERI::ISerContext& context) override;

private:
    void execute() override;
    void onTimeout() override;
    void doTerminate() override;
    void onWriteDone() override;

    std::string m_uartDeviceName;
    std::string m_asciiData;
    std::string m_sending;
    std::unique_ptr<CUartDevice> m_device;
};

class CCmdIOPUartReadNumericValue : public CMDI::TCmd<CCmdIOPUartReadNumericValue>, public CUartDevice::CUartDeviceReadCB {
    QEL_COMMAND(CCmdIOPUartReadNumericValue);
    ~CCmdIOPUartReadNumericValue() override;
    void serialize(SERI::ISerContext& context) override;

private:
    void execute() override;
    void onTimeout() override;
    void doTerminate() override;
    void onReadDone() override;
    void requestByte();

    std::string m_uartDeviceName;
    std::string m_variableName;
    std::unique_ptr<CUartDevice> m_device;
    CNumericFrameReader m_frame;
    std::uint8_t m_byte = 0;
};

class CCmdIOPUartDeviceSetBaudrate : public CMDI::TCmd<CCmdIOPUartDeviceSetBaudrate> {
    QEL_COMMAND(CCmdIOPUartDeviceSetBaudrate);
    void serialize(SERI::ISerContext& context) override;

private:
    void execute() override;

    std::string m_uartDeviceName;
    std::int32_t m_baudrate = 0;
};

class CCmdIOPTestUART : public CMDI::TCmd<CCmdIOPTestUART> {
    QEL_COMMAND(CCmdIOPTestUART);
    class CUARTContext;

    CCmdIOPTestUART();
    ~CCmdIOPTestUART() override;
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override;
    void onTimeout() override { notifyFailed(); }
    void doTerminate() override;
    void compare();
    void releaseDevice();

    std::string m_name;
    std::int32_t m_timeoutMs = 1;
    std::uint8_t m_received = ' ';
    bool m_ready = false;
    bool m_locked = false;
    IUartDevice* m_device = nullptr;
    std::unique_ptr<CUARTContext> m_context;
};

class CCmdIOPStreamDeviceWriter : public CMDI::TCmd<CCmdIOPStreamDeviceWriter> {
    QEL_COMMAND(CCmdIOPStreamDeviceWriter);
    void serialize(SERI::ISerContext& context) override;

private:
    void execute() override;

    std::string m_streamDeviceName;
    std::string m_asciiData;
};

class CCmdIOPTestCommunicationChannel : public CMDI::TCmd<CCmdIOPTestCommunicationChannel> {
    QEL_COMMAND(CCmdIOPTestCommunicationChannel);
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override { notifySuccessful(); }

    std::string m_name;
    std::string m_text;
    std::int32_t m_timeoutMs = 0;
};

}  // namespace IOPI

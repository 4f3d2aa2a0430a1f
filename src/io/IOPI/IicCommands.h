// Raw IIC access from service scripts, and a test whether a point is registered:
//
//   CCmdIOPIicDeviceWrite            "IicDeviceName", "StartAddress", "AsciiData": writes the
//                                    text (without a terminating zero) at the address.
//   CCmdIOPIicDeviceRead             "IicDeviceName", "StartAddress": reads one byte there.
//   CCmdIOPInputOrOutputPointExists  "Name": succeeds when a point of exactly that name is
//                                    registered (once found, always).
//
// The IIC commands say at every run, at Error, that they are not officially supported, and
// complete with the device's onWriteDone or onReadDone ("Data sent <text>", "Data received:
// <byte>" at Info). A name that is no IIC device fails the command at once; a device error is
// traced ("IicDevice error: <code>") and fails it too. A completion after the command ended
// is ignored. Texts go to the channel "CCmdIOPUartReadNumericValue".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "io/IOPI/IStreamerClientCB.h"

namespace IOPI {

class IIicDevice;

// The shape of the two IIC commands: the device is looked up once and kept.
class CIicDeviceCmd : public CMDI::ICmd, public IStreamerClientCB {
protected:
    // The device, resolved at the first run; null (the command failed) when there is none.
    IIicDevice* resolve();
    void onError(std::int32_t code) override;
    // Success while the command runs.
    void complete();

    std::string m_iicDeviceName;
    std::uint32_t m_startAddress = 0;

private:
    IIicDevice* m_device = nullptr;
};

class CCmdIOPIicDeviceWrite : public CMDI::TCmd<CCmdIOPIicDeviceWrite, CIicDeviceCmd> {
    QEL_COMMAND(CCmdIOPIicDeviceWrite);
    void serialize(SERI::ISerContext& context) override;

private:
    void execute() override;
    void onTimeout() override;
    void onReadDone() override {}
    void onWriteDone() override;

    std::string m_asciiData;
    std::string m_sending;
};

class CCmdIOPIicDeviceRead : public CMDI::TCmd<CCmdIOPIicDeviceRead, CIicDeviceCmd> {
    QEL_COMMAND(CCmdIOPIicDeviceRead);
    void serialize(SERI::ISerContext& context) override;

private:
    void execute() override;
    void onTimeout() override;
    void doTerminate() override { m_buffer.reset(); }
    void onReadDone() override;
    void onWriteDone() override {}

    std::unique_ptr<std::uint8_t> m_buffer;
};

class CCmdIOPInputOrOutputPointExists : public CMDI::TCmd<CCmdIOPInputOrOutputPointExists> {
    QEL_COMMAND(CCmdIOPInputOrOutputPointExists);
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override;

    std::string m_name;
    bool m_found = false;
};

}  // namespace IOPI

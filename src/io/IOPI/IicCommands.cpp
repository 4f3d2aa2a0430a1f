/*
 * Runs single transfers on a named IIC device and tests whether a named point is registered. An
 * IIC command gets its device through resolve, starts the transfer with itself as the callback,
 * and ends when the device reports completion or an error, or when the time-out fires. The
 * existence test needs no callback: its reset does the lookup and execute just reports the result.
 */
#include "io/IOPI/IicCommands.h"

#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IIicDevice.h"
#include "io/IOPI/UartCommands.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

namespace {

template <class... Items>
void iicTraceLine(std::int32_t level, const Items&... items)
{
    traceCommandLine(uartCommandChannel(), level, items...);
}

}  // namespace

// The lookup is repeated at each run until it succeeds; startup and enable happen on the run that
// finds the device. When null is returned the command has already been failed here, so callers
// simply return.
IIicDevice* CIicDeviceCmd::resolve()
{
    if (m_device == nullptr) {
        IIOPointMGR* points = IIOPointMGR::getInstance();
        if (points != nullptr) m_device = IIicDevice::fromIOPoint(points->getIOPoint(m_iicDeviceName));
        if (m_device != nullptr) {
            m_device->startup();
            m_device->enable();
        }
    }
    if (m_device == nullptr) {
        iicTraceLine(TCSI::Level::Error, "No IicDevice: ", m_iicDeviceName, " existing!");
        notifyFailed();
    }
    return m_device;
}

// The code is traced even after the command has ended, but isRunning keeps a late error from
// changing a result already reported.
void CIicDeviceCmd::onError(std::int32_t code)
{
    iicTraceLine(TCSI::Level::Error, "IicDevice error: ", code);
    if (isRunning()) notifyFailed();
}

void CIicDeviceCmd::complete()
{
    if (isRunning()) notifySuccessful();
}

// Write

void CCmdIOPIicDeviceWrite::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "IicDeviceName", m_iicDeviceName);
    SERI::stream(context, "StartAddress", m_startAddress);
    SERI::stream(context, "AsciiData", m_asciiData);
}

void CCmdIOPIicDeviceWrite::execute()
{
    iicTraceLine(TCSI::Level::Error, "CCmdIOPIicDeviceWrite is not officially supported! ");
    IIicDevice* device = resolve();
    if (device == nullptr) return;
    // The device gets a bare pointer and answers through onWriteDone, so the bytes are held in a
    // member that outlives execute.
    m_sending = m_asciiData;
    device->write(m_startAddress, reinterpret_cast<const std::uint8_t*>(m_sending.data()),
                  static_cast<std::uint32_t>(m_sending.size()), this);
}

void CCmdIOPIicDeviceWrite::onWriteDone()
{
    iicTraceLine(TCSI::Level::Info, "Data sent ", m_asciiData);
    complete();
}

void CCmdIOPIicDeviceWrite::onTimeout()
{
    iicTraceLine(TCSI::Level::Error, "IicDevice send timeout ");
    notifyFailed();
}

// Read

void CCmdIOPIicDeviceRead::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "IicDeviceName", m_iicDeviceName);
    SERI::stream(context, "StartAddress", m_startAddress);
}

void CCmdIOPIicDeviceRead::execute()
{
    iicTraceLine(TCSI::Level::Error, "CCmdIOPIicDeviceRead is not officially supported! ");
    IIicDevice* device = resolve();
    if (device == nullptr) return;
    // doTerminate frees the byte, so it is made again on demand; a rerun without termination
    // reuses it.
    if (!m_buffer) m_buffer = std::make_unique<std::uint8_t>(0);
    device->read(m_startAddress, m_buffer.get(), 1, this);
}

void CCmdIOPIicDeviceRead::onReadDone()
{
    // A completion that arrives after doTerminate finds no buffer and traces 0.
    iicTraceLine(TCSI::Level::Info, "Data received: ", static_cast<std::int32_t>(m_buffer ? *m_buffer : 0));
    complete();
}

void CCmdIOPIicDeviceRead::onTimeout()
{
    iicTraceLine(TCSI::Level::Error, "IicDevice write timeout ");
    notifyFailed();
}

// Point existence

void CCmdIOPInputOrOutputPointExists::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
}

// The lookup belongs to the reset: a point registered between reset and execute is not seen until
// the next reset.
void CCmdIOPInputOrOutputPointExists::doReset()
{
    IIOPointMGR* points = IIOPointMGR::getInstance();
    if (points != nullptr && points->existsIOPoint(m_name)) m_found = true;
}

void CCmdIOPInputOrOutputPointExists::execute()
{
    if (m_found) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

}  // namespace IOPI

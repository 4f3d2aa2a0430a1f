/*
 * Builds the sensor foot as one object graph and hands each lifecycle call on to its parts. The
 * constructor only connects members by address; the link itself comes later, when attach creates
 * the device, gives it to the reader and writer and adds the mode query that init and download
 * need. The calls therefore have an order: attach (directly or through createUartDevice), then
 * open, start and initialise. A long-running command such as init is queued on runner1, while the
 * commands it issues go to runner2.
 */
#include "machine/ASL/CKmtFoot.h"

#include <initializer_list>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

// Members are built in the order the header declares them, not in the order of this list. An
// object handed by address or reference to another, such as reader, writer, versions and
// sensorData, must stay declared ahead of its users.
CKmtFoot::CKmtFoot(OXF::OMThread* thread)
    : thread(thread), reader(thread), writer(thread), uartCallback(reader, writer), runner1(thread), runner2(thread),
      startBootloaderMode(&reader, &writer), setAddress(&reader, &writer), getLed(&reader, &writer),
      setLed(&reader, &writer), pageWrite(&reader, &writer), readProgrammMemory(&reader, &writer),
      fillBuffer(&reader, &writer), getXYData(&reader, &writer), getSurfaceQuality(&reader, &writer),
      command(&reader, &writer), getPageSize(&reader, &writer), stopMeasurement(&reader, &writer, thread),
      startMeasurement(&reader, &writer), startApplication(&reader, &writer), getResolutionX(&reader, &writer),
      getResolutionY(&reader, &writer), getChassisNumber(&reader, &writer), getProductionDate(&reader, &writer),
      getSerialNumber(&reader, &writer), getVersion(&reader, &writer), download(&reader, &writer, &versions, thread),
      init(&reader, &writer, thread), sensorData(&reader, &writer),
      positionNotification(&sensorData, 1, CPositionNotification::kNeedleUpWindow), sewWithKmt(&reader, &writer, thread),
      testKmtSensor(&reader, &writer, thread)
{
    reader.setConfiguration(&configuration);
    configuration.setResolutionXQuery(&getResolutionX);
    configuration.setResolutionYQuery(&getResolutionY);
    // The four queries are of different classes, so each is cast to the shared base; without the
    // casts the braced list has no single element type to loop over.
    for (CKmtTextQuery* query : {static_cast<CKmtTextQuery*>(&getChassisNumber), static_cast<CKmtTextQuery*>(&getProductionDate),
                                 static_cast<CKmtTextQuery*>(&getSerialNumber), static_cast<CKmtTextQuery*>(&getVersion)}) {
        query->setVersions(&versions);
    }
    getResolutionX.setVersions(&versions);
    getResolutionY.setVersions(&versions);
    getResolutionX.setRetryMax(configuration.getResolutionRetryMax());
    getResolutionY.setRetryMax(configuration.getResolutionRetryMax());
    // init itself is queued on runner1 by initialise, so the commands it issues get the other
    // runner. download, sewWithKmt and testKmtSensor are given runner2 in the same way.
    init.setCommandRunner(&runner2);
    init.setVersions(&versions);
    init.setDownload(&download);
    init.setGetResolutionX(&getResolutionX);
    init.setGetResolutionY(&getResolutionY);
    init.setGetVersion(&getVersion);
    init.setStartApplication(&startApplication);
    sensorData.setConfiguration(&configuration);
    sensorData.setVersions(&versions);
    // The configuration and sensorData refer to each other, so one direction can only be set once
    // both exist. The same holds for sewWithKmt and testKmtSensor further down.
    configuration.setSensorData(&sensorData);
    download.setConfigurations(&configuration);
    download.setVersions(&versions);
    download.setEraseCommand(&command);
    download.setCommandRunner(&runner2);
    download.setFillBuffer(&fillBuffer);
    download.setGetPageSize(&getPageSize);
    download.setGetVersion(&getVersion);
    download.setPageWrite(&pageWrite);
    download.setReadProgrammMemory(&readProgrammMemory);
    download.setSetAddress(&setAddress);
    download.setStartApplication(&startApplication);
    download.setStartBootloaderMode(&startBootloaderMode);
    sewWithKmt.setCommandRunner(&runner2);
    sewWithKmt.setSensorData(&sensorData);
    sewWithKmt.setStartMeasurement(&startMeasurement);
    sewWithKmt.setStopMeasurement(&stopMeasurement);
    configuration.setSewWithKmt(&sewWithKmt);
    testKmtSensor.setCommandRunner(&runner2);
    testKmtSensor.setVersions(&versions);
    testKmtSensor.setGetLed(&getLed);
    testKmtSensor.setGetXYData(&getXYData);
    testKmtSensor.setSetLed(&setLed);
    configuration.setTestKmtSensor(&testKmtSensor);
}

CKmtFoot::~CKmtFoot()
{
    // The body runs before any member is destroyed, so the device lets go of uartCallback while
    // that object still lives. The device then goes ahead of the reader and writer, being declared
    // after them.
    if (m_device) m_device->setCallback(nullptr);
}

bool CKmtFoot::createUartDevice()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points == nullptr || !points->existsIOPoint(kFirstSensor)) {
        trace(TCSI::Level::Error, "CKmtFoot: no sensor-foot UART ", kFirstSensor);
        return false;
    }
    IOPI::IUartDevice* first = IOPI::IUartDevice::fromIOPoint(points->getIOPoint(kFirstSensor));
    // The second sensor is optional: when its point does not exist, the link is built over the
    // first alone.
    IOPI::IUartDevice* second =
        points->existsIOPoint(kSecondSensor) ? IOPI::IUartDevice::fromIOPoint(points->getIOPoint(kSecondSensor)) : nullptr;
    if (first == nullptr) {
        trace(TCSI::Level::Error, "CKmtFoot: ", kFirstSensor, " is no UART");
        return false;
    }
    attach(first, second);
    return true;
}

void CKmtFoot::attach(IOPI::IUartDevice* first, IOPI::IUartDevice* second)
{
    // A second call is a failed check, because the reader, the writer and getMode hold on to the
    // device made by the first.
    QEL_ASSERT(m_device == nullptr && first != nullptr);
    m_device = std::make_unique<CKMT2UartDevice>(first, second);
    reader.setDevice(m_device.get());
    writer.setDevice(m_device.get());
    // Until this point init and download have no mode query, so the link must be attached before
    // either of them runs.
    getMode = std::make_unique<CGetMode>(&reader, &writer, &versions);
    init.setGetMode(getMode.get());
    download.setGetMode(getMode.get());
}

bool CKmtFoot::open()
{
    QEL_ASSERT(m_device != nullptr);
    // Disabling first lets open serve as a reopen: the settings are then applied to a closed link.
    m_device->disable();
    if (!m_prepared) {
        if (!m_device->startup()) return false;
        // Set only after a successful startup, so a failed one is tried again at the next open.
        // close leaves it set, and reopening then skips startup.
        m_prepared = true;
    }
    IOPI::IUartDevice::CUartSettings settings;
    settings.setBaudrate(kBaudrate);
    // The order matters, and the first step that fails skips the rest. The callback is in place
    // before enable, so that nothing arrives without a receiver, and the streams are asked only
    // once the device is enabled.
    const bool open = m_device->setSettings(&settings) && m_device->setCallback(&uartCallback) && m_device->enable() &&
                      reader.isStreamReady() && writer.isStreamReady();
    if (!open) trace(TCSI::Level::Error, "CKmtFoot: the sensor-foot UART could not be opened");
    return open;
}

void CKmtFoot::close()
{
    if (m_device == nullptr) return;
    // The callback goes first, so the reader and writer hear nothing from the device while it
    // shuts down.
    m_device->setCallback(nullptr);
    m_device->disable();
}

bool CKmtFoot::readConfiguration()
{
    return download.readConfiguration();
}

void CKmtFoot::start(SYMI::CConfirmationTokenPtr token)
{
    // The runners, reader and writer start ahead of the commands that rely on them. All parts
    // share the one token, so a single failure fails the whole start.
    runner1.doStart(token);
    runner2.doStart(token);
    reader.doStart(token);
    writer.doStart(token);
    stopMeasurement.doStart(token);
    init.doStart(token);
    download.start(token);
    sewWithKmt.doStart(token);
    testKmtSensor.doStart(token);
}

void CKmtFoot::prepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    // Roughly the reverse of start: the commands that use the link end first, then the writer and
    // reader, and the runners last.
    testKmtSensor.doPrepareTerminate(token);
    sewWithKmt.doPrepareTerminate(token);
    download.prepareTerminate(token);
    stopMeasurement.doPrepareTerminate(token);
    init.doPrepareTerminate(token);
    writer.doPrepareTerminate(token);
    reader.doPrepareTerminate(token);
    runner2.doPrepareTerminate(token);
    runner1.doPrepareTerminate(token);
}

void CKmtFoot::initialise(IKMTFootCB* client)
{
    runner1.addCommand(&init, client);
}

}  // namespace ASL

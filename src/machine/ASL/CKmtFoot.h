// The sensor foot as the stitch regulation holds it, on the stitch regulation's thread: the
// link over its one or two sensor UARTs (device, reader, writer, device callback), two command
// runners, one object of every command, the version record, the foot initialisation and the
// firmware download and the speed regulation, wired together. The initialisation runs on the first runner and its single
// commands on the second.
//
//     CKmtFoot foot(thread);               // on that thread
//     foot.createUartDevice();             // "uartKmt" and, when it exists, "uartKmt2"
//     foot.readConfiguration();            // the update table
//     foot.start(token);                   // the statecharts
//     foot.initialise(client);             // the foot initialisation, answered to the client
//     foot.prepareTerminate(token);
#pragma once

#include <memory>

#include "machine/ASL/CAslConfigurations.h"
#include "machine/ASL/CCommandRunner.h"
#include "machine/ASL/CDownload.h"
#include "machine/ASL/CGetMode.h"
#include "machine/ASL/CGetSensorData.h"
#include "machine/ASL/CInitKmtFoot.h"
#include "machine/ASL/CKMT2UartDevice.h"
#include "machine/ASL/CKMTReader.h"
#include "machine/ASL/CKMTWriter.h"
#include "machine/ASL/CKmtVersions.h"
#include "machine/ASL/CPositionNotification.h"
#include "machine/ASL/CSewWithKmt.h"
#include "machine/ASL/CTestKmtSensor.h"
#include "machine/ASL/CUartDeviceCB.h"
#include "machine/ASL/KmtCommands.h"
#include "machine/ASL/KmtQueries.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CKmtFoot {
public:
    static constexpr const char* kFirstSensor = "uartKmt";
    static constexpr const char* kSecondSensor = "uartKmt2";
    static constexpr std::int32_t kBaudrate = 19200;

    // On that worker thread, which must be the calling one.
    explicit CKmtFoot(OXF::OMThread* thread);
    ~CKmtFoot();
    CKmtFoot(const CKmtFoot&) = delete;
    CKmtFoot& operator=(const CKmtFoot&) = delete;

    // Looks the sensor UARTs up and builds the link over them; false without "uartKmt".
    bool createUartDevice();
    // Builds the link over the sensors (the second may be null), once.
    void attach(IOPI::IUartDevice* first, IOPI::IUartDevice* second);
    // Closes the link and opens it again: prepared (the first time only), at 19200 baud, with
    // the reader and writer as its callback, started; false when a step fails.
    bool open();
    // Detaches the callback and closes the link.
    void close();
    bool openLink(IOPI::IUartDevice* first, IOPI::IUartDevice* second)
    {
        attach(first, second);
        return open();
    }
    // Loads the download's update table.
    bool readConfiguration();
    // Starts the runners, the reader, the writer, the stop-measurement command and the
    // initialisation; each fails the token when it cannot.
    void start(SYMI::CConfirmationTokenPtr token);
    void prepareTerminate(SYMI::CConfirmationTokenPtr token);
    // Queues the initialisation on the first runner.
    void initialise(IKMTFootCB* client);

    CKMT2UartDevice* getDevice() const { return m_device.get(); }

    OXF::OMThread* const thread;
    CAslConfigurations configuration;
    CKMTReader reader;
    CKMTWriter writer;
    CUartDeviceCB uartCallback;
    CCommandRunner runner1;
    CCommandRunner runner2;
    CKmtVersions versions;
    CStartBootloaderMode startBootloaderMode;
    CSetAddress setAddress;
    CGetLed getLed;
    CSetLed setLed;
    CPageWrite pageWrite;
    CReadProgrammMemory readProgrammMemory;
    CFillBuffer fillBuffer;
    CGetXYData getXYData;
    CGetSurfaceQuality getSurfaceQuality;
    CCommand command;
    CGetPageSize getPageSize;
    CStopMeasurement stopMeasurement;
    CStartMeasurement startMeasurement;
    CStartApplication startApplication;
    CGetResolutionX getResolutionX;
    CGetResolutionY getResolutionY;
    CGetChassisNumber getChassisNumber;
    CGetProductionDate getProductionDate;
    CGetSerialNumber getSerialNumber;
    CGetVersion getVersion;
    CDownload download;
    CInitKmtFoot init;
    // The speed regulation from the fabric movement and its needle-up notice.
    CGetSensorData sensorData;
    CPositionNotification positionNotification;
    // Stitch-regulated sewing and the sensor test, each run on the first runner.
    CSewWithKmt sewWithKmt;
    CTestKmtSensor testKmtSensor;
    // Made with the link, since it asks the link for the sensors.
    std::unique_ptr<CGetMode> getMode;

private:
    std::unique_ptr<CKMT2UartDevice> m_device;
    bool m_prepared = false;
};

}  // namespace ASL

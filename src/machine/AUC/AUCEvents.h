// The events of the update package's reactive objects (the update controller, the save and
// restore statecharts, the storage-device tasks), numbered from 1401, each class with a pool
// of 8 blocks. Counted parameters are held while the event lives; the tokens of
// evAUCEnterMode and evAUCPrepareModeChange are released when the event is deleted, so the
// system manager's step is confirmed once the controller has taken (or dropped) the event.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "system/SYMI/CConfirmationToken.h"

namespace AUCI {
class IAUCPreferredModeCB;
}

namespace AUC {

struct evAUCStartMode : OXF::OMEventOf<1401> {
    QEL_DECLARE_POOL(evAUCStartMode);
};

struct evAUCDeviceNotificationReiveDevice : OXF::OMEventOf<1402> {
    QEL_DECLARE_POOL(evAUCDeviceNotificationReiveDevice);
    explicit evAUCDeviceNotificationReiveDevice(SDDI::ILogicDevice* device) : device(device) {}
    MMU::CRcPtr<SDDI::ILogicDevice> device;
};

struct evAUCLogicDeviceReceiveFolder : OXF::OMEventOf<1403> {
    QEL_DECLARE_POOL(evAUCLogicDeviceReceiveFolder);
    explicit evAUCLogicDeviceReceiveFolder(MMU::CRcPtr<PCC::CCatalogFolder> folder) : folder(std::move(folder)) {}
    MMU::CRcPtr<PCC::CCatalogFolder> folder;
};

struct evAUCGetNextChild : OXF::OMEventOf<1404> {
    QEL_DECLARE_POOL(evAUCGetNextChild);
};

struct evAUCLogicDeviceReceiveWriter : OXF::OMEventOf<1405> {
    QEL_DECLARE_POOL(evAUCLogicDeviceReceiveWriter);
    explicit evAUCLogicDeviceReceiveWriter(MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer) : writer(std::move(writer)) {}
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer;
};

struct evAUCLogicDeviceReceiveReader : OXF::OMEventOf<1406> {
    QEL_DECLARE_POOL(evAUCLogicDeviceReceiveReader);
    explicit evAUCLogicDeviceReceiveReader(MMU::CRcPtr<SDDI::CDeviceCatalogReader> reader) : reader(std::move(reader)) {}
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> reader;
};

struct evAUCPrepareModeChange : OXF::OMEventOf<1407> {
    QEL_DECLARE_POOL(evAUCPrepareModeChange);
    explicit evAUCPrepareModeChange(SYMI::CConfirmationTokenPtr token) : token(std::move(token)) {}
    SYMI::CConfirmationTokenPtr token;
};

struct evAUCLogicDeviceReceiveEntry : OXF::OMEventOf<1408> {
    QEL_DECLARE_POOL(evAUCLogicDeviceReceiveEntry);
    explicit evAUCLogicDeviceReceiveEntry(MMU::CRcPtr<PCC::CCatalogEntry> entry) : entry(std::move(entry)) {}
    MMU::CRcPtr<PCC::CCatalogEntry> entry;
};

// fromTask: reported by a storage-device task (rather than posted by the statechart itself),
// so that the report of a task whose run was given up can be told apart.
struct evAUCTaskSucceeded : OXF::OMEventOf<1409> {
    QEL_DECLARE_POOL(evAUCTaskSucceeded);
    explicit evAUCTaskSucceeded(bool fromTask = false) : fromTask(fromTask) {}
    bool fromTask;
};

struct evAUCGetPreferredMode : OXF::OMEventOf<1410> {
    QEL_DECLARE_POOL(evAUCGetPreferredMode);
    explicit evAUCGetPreferredMode(AUCI::IAUCPreferredModeCB* callback) : callback(callback) {}
    AUCI::IAUCPreferredModeCB* callback;
};

struct evAUCTaskStart : OXF::OMEventOf<1411> {
    QEL_DECLARE_POOL(evAUCTaskStart);
};

struct evAUCTaskFailed : OXF::OMEventOf<1412> {
    QEL_DECLARE_POOL(evAUCTaskFailed);
    explicit evAUCTaskFailed(std::int32_t reason, bool fromTask = false) : reason(reason), fromTask(fromTask) {}
    std::int32_t reason;
    bool fromTask;
};

struct evAUCEnterMode : OXF::OMEventOf<1413> {
    QEL_DECLARE_POOL(evAUCEnterMode);
    explicit evAUCEnterMode(SYMI::CConfirmationTokenPtr token) : token(std::move(token)) {}
    SYMI::CConfirmationTokenPtr token;
};

struct evAUCRestartSystem : OXF::OMEventOf<1414> {
    QEL_DECLARE_POOL(evAUCRestartSystem);
};

struct evAUCVisitEntry : OXF::OMEventOf<1415> {
    QEL_DECLARE_POOL(evAUCVisitEntry);
    explicit evAUCVisitEntry(MMU::CRcPtrConst<PCC::CCatalogNode> node) : node(std::move(node)) {}
    MMU::CRcPtrConst<PCC::CCatalogNode> node;
};

// The answer of the persistence manager to a store of the controller's configuration
// (1 stored, 2 failed), on the controller's thread.
struct evAUCConfigurationStored : OXF::OMEventOf<1416> {
    QEL_DECLARE_POOL(evAUCConfigurationStored);
    explicit evAUCConfigurationStored(std::int32_t status) : status(status) {}
    std::int32_t status;
};

}  // namespace AUC

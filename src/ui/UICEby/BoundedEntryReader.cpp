/*
 * Turns the device's asynchronous open request into a wait with a time limit, using an answer
 * object shared with the device.
 */
#include "ui/UICEby/BoundedEntryReader.h"

#include "persistence/SDDI/CDeviceAnswer.h"
#include "persistence/SDDI/ILogicDevice.h"

namespace UICEby {

MMU::CRcPtr<SDDI::CDeviceCatalogReader> openEntryReaderWithin(SDDI::ILogicDevice* device, const PCC::CCatalogEntry* entry,
                                                             std::chrono::milliseconds limit)
{
    if (device == nullptr || entry == nullptr || device->isOnDeviceThread()) return {};
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> opened;
    auto* answer = new SDDI::CDeviceAnswer;
    device->openCatalogEntryReader(entry, answer);
    if (answer->await(limit) && answer->getKind() == SDDI::CDeviceAnswer::EKind::Reader) opened = answer->getReader();
    // Reached on success, error and timeout alike; the reader is taken out before this call, and
    // the answer is not used after it.
    answer->done();
    return opened;
}

}  // namespace UICEby

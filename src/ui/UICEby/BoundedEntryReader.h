// The reader of a catalogue entry for a picture the display is waiting for: asked of the
// device and waited for no longer than the limit, so a slow device costs the picture and not
// the display. Nothing is asked on the device's own thread, which would wait for itself; a
// late answer goes to nobody.
#pragma once

#include <chrono>

#include "framework/MMU/CRcPtr.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"

namespace PCC {
class CCatalogEntry;
}

namespace SDDI {
class ILogicDevice;
}

namespace UICEby {

// The limit of a picture's wait.
inline constexpr std::chrono::milliseconds kEntryPictureWait{500};

// The reader, or empty (no device or entry, on the device's thread, an error or no answer in time).
MMU::CRcPtr<SDDI::CDeviceCatalogReader> openEntryReaderWithin(SDDI::ILogicDevice* device, const PCC::CCatalogEntry* entry,
                                                             std::chrono::milliseconds limit);

}  // namespace UICEby

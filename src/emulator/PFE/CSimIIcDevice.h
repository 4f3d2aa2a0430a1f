// The emulator's IIC device "IO_IicDevice": the machine's EEPROM as the file "EEPROM" of the
// data root (4096 bytes), which the EEPROM device reads and writes through it. A missing or
// short file reads as what the buffer held; a write creates or extends the file. Transfers
// beyond 4096 bytes and files that cannot be read or replaced end with onError.
#pragma once

#include "persistence/SDDWin32/CFileIicDevice.h"

namespace PFE {

class CSimIIcDevice : public SDDWin32::CFileIicDevice {
public:
    static constexpr const char* kPointId = "IO_IicDevice";
};

}  // namespace PFE

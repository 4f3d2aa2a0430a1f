// The IIC device behind the EEPROM on this platform: a file of the data root ("EEPROM") that
// stands for the chip; the emulator registers it as its point "IO_IicDevice". Every transfer
// opens the file anew. A read leaves the bytes the file does not hold (all of them when there
// is no file) as the buffer had them; a write puts a whole new copy of the file in place
// (temporary file, flush, rename), so an interrupted write leaves the old image, never a torn
// one. A write of the whole device does not read the old file. Both complete before they
// return: a transfer beyond the device's size, or a file that is there but cannot be read or
// replaced, ends with onError (also a read or a partial write of a file larger than the
// device).
#pragma once

#include <string>

#include "io/IOPI/IIicDevice.h"

namespace SDDWin32 {

class CFileIicDevice : public IOPI::IIicDevice {
public:
    static constexpr std::uint32_t kSize = 4096;
    static constexpr std::int32_t kErrorOutOfRange = 1;
    static constexpr std::int32_t kErrorNotStored = 2;
    static constexpr std::int32_t kErrorNotRead = 3;

    explicit CFileIicDevice(std::string path = "EEPROM");

    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }

    std::uint32_t getSize() override { return kSize; }
    using IIicDevice::read;
    using IIicDevice::write;
    void read(std::uint32_t address, unsigned char* buffer, std::uint32_t length,
              IOPI::IStreamerClientCB* client) override;
    void write(std::uint32_t address, const unsigned char* data, std::uint32_t length,
               IOPI::IStreamerClientCB* client) override;

    const std::string& getPath() const { return m_path; }
    // The file's first bytes (at most the device's size) and its length; false when there is
    // no file or it cannot be read.
    bool readHead(std::string& head, std::int64_t& length) const;

private:
    const std::string m_path;
};

}  // namespace SDDWin32

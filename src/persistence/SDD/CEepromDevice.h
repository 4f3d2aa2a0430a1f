// The EEPROM device over an IIC point: every operation checks the image layout, reads or
// writes the bytes it needs through the point and waits for the point's completion. The
// first access formats a blank image (a new machine, a missing file: all bytes 0x00 or
// 0xFF), with a Warning, instead of failing every later write. An image that fails the
// layout check and is not blank is damaged: it is kept as "EEPROM.damaged" and repaired,
// keeping every part whose check still holds, with an Error; so is a file that holds more or
// fewer bytes than one image, whose readable bytes are what the repair can keep. Stored sizes are bounded
// both ways: a parameter block whose deflated form would reach the service data is
// refused, and a stored size outside the block area reads as no block. A stitch-counter
// copy is written with its check in one transfer; a read that finds one copy failing its
// check while the other holds repairs it from the other, with a Warning.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "io/IOPI/IStreamerClientCB.h"
#include "persistence/SDDI/IEepromDevice.h"

namespace IOPI {
class IIicDevice;
}

namespace SDDWin32 {
class CFileIicDevice;
}

namespace SDD {

class CEepromDevice : public SDDI::IEepromDevice, private IOPI::IStreamerClientCB {
public:
    // Tries of a read, and of a verified counter write.
    static constexpr int kTries = 3;
    static constexpr const char* kOverwriteText =
        "CEepromDevice::writeParamData: request to overwrite parts of Service-Data!";
    static constexpr const char* kBackupText =
        "Could not read stitch counter and operation time. Try read from backup";

    static constexpr const char* kPointName = "IO_IicDevice";
    // Where a damaged image is kept (in the data root) before it is repaired.
    static constexpr const char* kDamagedCopy = "EEPROM.damaged";

    // Over the IIC point "IO_IicDevice", looked up at each access until it is registered
    // (the emulator registers it after the device is made); until then over the file-backed
    // IIC device of this platform, which keeps the same file ("EEPROM" in the data root).
    CEepromDevice();
    // The point is not owned and must outlive the device.
    explicit CEepromDevice(IOPI::IIicDevice& device);
    ~CEepromDevice() override;

    bool read(std::int32_t index, std::int32_t& value) override;
    bool write(std::int32_t index, std::int32_t value) override;
    bool readParamData(std::string& bytes) override;
    bool writeParamData(const std::string& bytes) override;
    bool readStitchCounter(SDDI::CStitchCounterData& record) override;
    bool writeStitchCounter(const SDDI::CStitchCounterData& record, bool withBackup) override;
    bool format(bool keepServiceData) override;
    bool readImage(std::string& image) override;
    bool writeImage(const std::string& image) override;
    bool readFixedData(std::int32_t offset, std::int32_t& value) override;
    bool writeFixedData(std::int32_t offset, std::int32_t value) override;

private:
    enum class Transfer { Pending, Done, Failed };

    void onError(std::int32_t code) override;
    void onReadDone() override;
    void onWriteDone() override;
    void complete(Transfer result);

    // The registered point once there is one, else the device the device was made with.
    IOPI::IIicDevice& device();
    // One transfer through the point, checked against the image size.
    bool transfer(bool writing, std::uint32_t address, unsigned char* buffer, std::uint32_t length);
    // Bytes the point does not deliver read as 0xFF, as in an erased chip.
    bool readBytes(std::uint32_t address, std::uint32_t length, std::string& bytes);
    bool writeBytes(std::uint32_t address, const std::string& bytes);
    bool readLong(std::uint32_t address, std::int32_t& value);
    bool writeLong(std::uint32_t address, std::int32_t value);

    // The layout check, after formatting or repairing at the first access when the layout
    // is missing.
    bool isUsable();
    bool formatOrRepair();
    // The file holds the length, not one image: kept aside whole, then repaired from its head.
    bool repairMisSized(const SDDWin32::CFileIicDevice& file, const std::string& head, std::int64_t length);
    bool hasLayout(bool& readable);
    bool readStoredBlock(std::string& bytes, bool& retry, bool lastTry);
    // A counter copy: read with a matching check, read with a failing one, or not read.
    enum class CCopy { Valid, Failing, Unread };
    CCopy readCopy(std::uint32_t values, std::uint32_t crc, SDDI::CStitchCounterData& record);
    CCopy readCopyWithTries(std::uint32_t values, std::uint32_t crc, SDDI::CStitchCounterData& record);
    // The copy's values and its check in one transfer.
    bool writeCopy(std::uint32_t values, std::uint32_t crc, const SDDI::CStitchCounterData& record);
    // The word's address in the service data; false (traced) for an offset outside it.
    static bool fixedDataAddress(std::int32_t offset, std::uint32_t& address);

    std::unique_ptr<IOPI::IIicDevice> m_ownDevice;
    IOPI::IIicDevice* m_device;
    bool m_lookUpPoint;
    bool m_prepared = false;
    bool m_checked = false;
    std::mutex m_transferLock;
    std::condition_variable m_transferDone;
    Transfer m_transfer = Transfer::Done;
    std::int32_t m_errorCode = 0;
};

}  // namespace SDD

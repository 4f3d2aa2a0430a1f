// The machine's EEPROM as the packages use it: signed 32-bit header fields (1 update
// status, 2 display contrast, 3 display brightness, 14 embroidery resume stitch), the
// deflated parameter block and the stitch-counter record with its backup copy. One device
// is installed per process; CAcquire gives a caller exclusive access for a sequence of
// operations (the lock is re-entrant, and each operation also takes it on its own).
#pragma once

#include <cstdint>
#include <string>

#include "framework/OSSI/CMutex.h"

namespace SDDI {

class CStitchCounterData;

class IEepromDevice {
public:
    // Holds the installed device's lock while it lives; nothing when none is installed.
    class CAcquire {
    public:
        CAcquire();
        ~CAcquire();
        CAcquire(const CAcquire&) = delete;
        CAcquire& operator=(const CAcquire&) = delete;

    private:
        IEepromDevice* m_device;
    };

    virtual ~IEepromDevice();

    static bool hasInstance();
    // The installed device, or null.
    static IEepromDevice* getInstance();
    // Installs the device; null or a second device is a failed check.
    static void setInstance(IEepromDevice* device);
    // Deletes the installed device (nothing when none).
    static void deleteInstance();

    // Header field index to value; false when the image is not usable and for the fields
    // 4 to 12, which hold the stitch counter.
    virtual bool read(std::int32_t index, std::int32_t& value) = 0;
    virtual bool write(std::int32_t index, std::int32_t value) = 0;

    // The inflated parameter block; false when the image is not usable, no block is
    // stored (a size of -1 or 0) or the stored block is damaged.
    virtual bool readParamData(std::string& bytes) = 0;
    // Stores the block deflated; refused when it could reach the service data.
    virtual bool writeParamData(const std::string& bytes) = 0;

    // The primary copy, else the backup copy; false when neither is valid.
    virtual bool readStitchCounter(CStitchCounterData& record) = 0;
    // With backup: a verified primary copy, then the backup copy (retried up to the
    // device's try count). Without: one attempt on the primary copy.
    virtual bool writeStitchCounter(const CStitchCounterData& record, bool withBackup) = 0;

    // Writes a new image: magic and layout version, the initial header fields, empty
    // counters and no parameter block; the service data is kept or erased.
    virtual bool format(bool keepServiceData) = 0;

    // The whole image (4096 bytes), and a whole image written back; an image without the
    // magic and layout version is refused.
    virtual bool readImage(std::string& image) = 0;
    virtual bool writeImage(const std::string& image) = 0;
    // The signed 32-bit word of the service data at the byte offset (0 to 1596), which only
    // these two touch.
    virtual bool readFixedData(std::int32_t offset, std::int32_t& value) = 0;
    virtual bool writeFixedData(std::int32_t offset, std::int32_t value) = 0;

protected:
    IEepromDevice() = default;
    IEepromDevice(const IEepromDevice&) = delete;
    IEepromDevice& operator=(const IEepromDevice&) = delete;

    // Taken by CAcquire and by every operation of the device.
    OSSI::CMutex& getLock() { return m_lock; }

private:
    OSSI::CMutex m_lock;
};

}  // namespace SDDI

// What the system knows about the sensor foot's two sensors (index 0 left, 1 right): versions,
// numbers and the resolutions in millimetres per count. Every setter stores the value and
// announces its parameter with both sensors' values as one text, sensor 0, " / ", sensor 1
// (a resolution "%.2f" when above 0, else empty): 441 KMT_SERIALNUMBER, 442 KMT_CHASSISNUMBER,
// 443 KMT_PRODUCTIONDATE, 444 KMT_BOOTLOADERVERSION, 445 KMT_APPLICATIONVERSION,
// 446/447 KMT_SENSORRESOLUTION_X/Y, 448 KMT_HARDWAREREVISION. An index other than 0 or 1 is a
// failed check. Built on the thread that announces.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace ASL {

class CKmtVersions : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    static constexpr std::int32_t kSerialNumber = 441;
    static constexpr std::int32_t kChassisNumber = 442;
    static constexpr std::int32_t kProductionDate = 443;
    static constexpr std::int32_t kBootloaderVersion = 444;
    static constexpr std::int32_t kApplicationVersion = 445;
    static constexpr std::int32_t kResolutionX = 446;
    static constexpr std::int32_t kResolutionY = 447;
    static constexpr std::int32_t kHardwareRevision = 448;

    void setApplicationVersion(std::int32_t index, const std::string& text);
    void setBootloaderVersion(std::int32_t index, const std::string& text);
    void setChassisNumber(std::int32_t index, const std::string& text);
    void setHardwareRevision(std::int32_t index, const std::string& text);
    void setProductionDate(std::int32_t index, const std::string& text);
    void setSerialNumber(std::int32_t index, const std::string& text);
    void setResolutionX(std::int32_t index, float value);
    void setResolutionY(std::int32_t index, float value);

    std::string getApplicationVersion(std::int32_t index) const { return m_sensors[at(index)].applicationVersion; }
    std::string getBootloaderVersion(std::int32_t index) const { return m_sensors[at(index)].bootloaderVersion; }
    std::string getChassisNumber(std::int32_t index) const { return m_sensors[at(index)].chassisNumber; }
    std::string getHardwareRevision(std::int32_t index) const { return m_sensors[at(index)].hardwareRevision; }
    std::string getProductionDate(std::int32_t index) const { return m_sensors[at(index)].productionDate; }
    std::string getSerialNumber(std::int32_t index) const { return m_sensors[at(index)].serialNumber; }
    float getResolutionX(std::int32_t index) const { return m_sensors[at(index)].resolutionX; }
    float getResolutionY(std::int32_t index) const { return m_sensors[at(index)].resolutionY; }

    // Every value of the sensor back to empty or 0, each through its setter (announced).
    void clear(std::int32_t index);
    void clearAll();

private:
    struct CSensor {
        std::string applicationVersion;
        std::string bootloaderVersion;
        std::string chassisNumber;
        std::string hardwareRevision;
        std::string productionDate;
        float resolutionX = 0.0F;
        float resolutionY = 0.0F;
        std::string serialNumber;
    };

    static std::size_t at(std::int32_t index);
    void setText(std::int32_t index, std::string CSensor::*field, std::int32_t parameter, const std::string& text);
    void setResolution(std::int32_t index, float CSensor::*field, std::int32_t parameter, float value);
    void announce(std::int32_t parameter, const std::string& text);

    std::array<CSensor, 2> m_sensors;
};

}  // namespace ASL

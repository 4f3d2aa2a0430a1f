// The one configuration record of the stitch regulation ("ASL_CAslConfigurations"): the retry
// limits of the sensor-foot link, the stitch-length range, the texts of the three message
// boxes about the foot, and, as nested attributes over objects that exist elsewhere, the
// configuration parts of the sensor-data query ("KMTCalculationConfiguration"), the sewing
// statechart ("SEW_WITH_KMT") and the sensor test ("KMTSensorTest"). Every simple attribute is
// mandatory. Each time the record is serialised, read or written, KMT_RESOLUTION_RETRY_MAX is
// handed to the X- and then the Y-resolution query. Its owner links all five objects before
// the first load; a missing link when the record is serialised is a failed check.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/IComplexType.h"

namespace ASL {

class CGetResolutionX;
class CGetResolutionY;

class CAslConfigurations : public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "ASL_CAslConfigurations";

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    std::uint32_t getStitchLengthMax() const { return m_stitchLengthMax; }
    std::uint32_t getStitchLengthMin() const { return m_stitchLengthMin; }
    float getFootStitchWith() const { return m_footStitchWith; }
    std::uint16_t getOnStreamErrorRetryCounterMax() const { return m_onStreamErrorRetryCounterMax; }
    std::uint16_t getResolutionRetryMax() const { return m_resolutionRetryMax; }
    std::string getMsgCheckKmtFoot() const { return m_msgCheckKmtFoot; }
    std::string getMsgKmtFootUpdateFailed() const { return m_msgKmtFootUpdateFailed; }
    std::string getMsgRemoveFoot() const { return m_msgRemoveFoot; }

    void setResolutionXQuery(CGetResolutionX* query) { m_resolutionX = query; }
    void setResolutionYQuery(CGetResolutionY* query) { m_resolutionY = query; }
    // The configuration parts read and written in place.
    void setSensorData(SERI::IComplexType* part) { m_sensorData = part; }
    void setSewWithKmt(SERI::IComplexType* part) { m_sewWithKmt = part; }
    void setTestKmtSensor(SERI::IComplexType* part) { m_testKmtSensor = part; }

private:
    // Until the record is loaded: the values the shipped record holds.
    std::uint16_t m_resolutionRetryMax = 2;
    std::uint16_t m_onStreamErrorRetryCounterMax = 2;
    std::uint32_t m_stitchLengthMin = 1000;
    std::uint32_t m_stitchLengthMax = 4000;
    float m_footStitchWith = 0.0F;
    std::string m_msgCheckKmtFoot;
    std::string m_msgKmtFootUpdateFailed;
    std::string m_msgRemoveFoot;
    std::uint16_t m_objectId = 1;
    CGetResolutionX* m_resolutionX = nullptr;
    CGetResolutionY* m_resolutionY = nullptr;
    SERI::IComplexType* m_sensorData = nullptr;
    SERI::IComplexType* m_sewWithKmt = nullptr;
    SERI::IComplexType* m_testKmtSensor = nullptr;
};

}  // namespace ASL

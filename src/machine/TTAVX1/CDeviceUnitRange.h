// The step range of the tension stepper ("TTA_DeviceUnitRange"): the configured Min and Max,
// narrowed by the range a calibration found (parameters 375 and 376, used while 377 is true).
// A calibrated bound outside the configured range is not used; the parameter store is set
// back to the configured bound and saved, once per distinct wrong value.
#pragma once

#include <cstdint>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "serialisation/SERI/IComplexType.h"

namespace TTAVX1 {

class CDeviceUnitRange : public SERI::IComplexType,
                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                         public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
public:
    static constexpr const char* kClassName = "TTA_DeviceUnitRange";

    CDeviceUnitRange() = default;
    CDeviceUnitRange(std::int32_t min, std::int32_t max) : m_min(min), m_max(max) {}

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // The effective bounds.
    std::int32_t getMax();
    std::int32_t getMin();
    // Brings the steps into the effective range; false when it had to change them.
    bool clamp(std::int32_t& steps);
    // Of the configured bounds.
    std::int32_t getWidth() const;

private:
    // The calibrated bound when it narrows the configured one, else the configured bound.
    std::int32_t effective(std::int32_t parameterId, std::int32_t configured, bool isMax, std::int32_t& lastSeen);

    std::int32_t m_min = 0;
    std::int32_t m_max = 0;
    std::int32_t m_lastMaxParameter = INT32_MAX;
    std::int32_t m_lastMinParameter = INT32_MIN;
    std::uint16_t m_objectId = 1;
};

}  // namespace TTAVX1

// The stored rows of the dynamic tension's stitch recognition. A CStitchArrangementConfig
// ("CStitchArrangementConfig") is a pattern of needle directions: of the last position against
// the actual one, of the next against the actual one and of the old against the last one (1
// greater, -1 smaller, 0 equal, -2 any); a matching stitch gets its number "Nr" and its factor
// "UseOffset". A CDynamicTensionRow ("DynamicTensionRow") gives the tension offset of a width
// difference in millimetres.
#pragma once

#include <cstdint>

#include "serialisation/SERI/IComplexType.h"

namespace TTAVX1 {

class CStitchArrangementConfig : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CStitchArrangementConfig";
    static constexpr std::int32_t kAny = -2;

    CStitchArrangementConfig() = default;
    CStitchArrangementConfig(std::int32_t number, std::int32_t positionLast, std::int32_t positionNext,
                             std::int32_t positionOld, double useOffset)
        : m_number(number), m_positionLast(positionLast), m_positionNext(positionNext), m_positionOld(positionOld),
          m_useOffset(useOffset)
    {
    }

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // "Nr" and the factor when the positions fit the pattern, else 0.
    std::int32_t match(double& factor, std::int32_t last, std::int32_t actual, std::int32_t next, std::int32_t old) const;

    std::int32_t getNumber() const { return m_number; }
    double getUseOffset() const { return m_useOffset; }

private:
    std::int32_t m_number = 0;
    std::int32_t m_positionLast = kAny;
    std::int32_t m_positionNext = kAny;
    std::int32_t m_positionOld = kAny;
    double m_useOffset = 0.0;
    std::uint16_t m_objectId = 0;
};

class CDynamicTensionRow : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "DynamicTensionRow";

    CDynamicTensionRow() = default;
    CDynamicTensionRow(double stitchWidthDiff, double tensionOffset)
        : m_stitchWidthDiff(stitchWidthDiff), m_tensionOffset(tensionOffset)
    {
    }

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    double getStitchWidthDiff() const { return m_stitchWidthDiff; }
    double getTensionOffset() const { return m_tensionOffset; }

private:
    double m_stitchWidthDiff = 0.0;
    double m_tensionOffset = 0.0;
};

}  // namespace TTAVX1

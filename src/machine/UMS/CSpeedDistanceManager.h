// The drive's table of the largest speed by remaining distance: entry i of "MaxSpeed" is the
// highest speed in rpm at which the shaft may still be i encoder positions away from the far
// edge of its target window. The position controller caps the last rotation of a move with
// it and asks it whether the shaft is slow enough to stop in the window. Stored as
// "UMS_CSpeedDistanceManager", nested in the position controller's configuration.
#pragma once

#include <cstdint>
#include <vector>

#include "serialisation/SERI/IComplexType.h"

namespace UMS {

class CSpeedDistanceManager : public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "UMS_CSpeedDistanceManager";
    static constexpr std::int32_t kNoLimit = 2147483647;

    // The entry at the distance; no limit beyond the table (and for an empty one). An entry
    // above the signed range counts as no limit.
    std::int32_t getMaxSpeed(std::uint32_t distance) const;
    const std::vector<std::uint32_t>& getTable() const { return m_maxSpeed; }
    void setTable(std::vector<std::uint32_t> table) { m_maxSpeed = std::move(table); }

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

private:
    std::vector<std::uint32_t> m_maxSpeed;
    std::uint16_t m_objectId = 1;
};

}  // namespace UMS

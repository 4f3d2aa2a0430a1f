// A stored table of stepper steps and positions in millimetres ("CStepTable", rows
// "CStepTableRow"), searchable both ways once prepared: the rows become two sorted maps and
// are then dropped, so a prepared table writes an empty "Table".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/PDU/CSmartMap.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace PDU {

class CStepTableRow : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CStepTableRow";

    CStepTableRow() = default;
    CStepTableRow(std::int32_t step, double positionMm) : m_step(step), m_positionMm(positionMm) {}

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    std::int32_t getStep() const { return m_step; }
    double getPositionMm() const { return m_positionMm; }

private:
    std::int32_t m_step = 0;
    double m_positionMm = 0.0;
    std::uint16_t m_objectId = 1;
};

class CStepTable : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kClassName = "CStepTable";

    CStepTable() = default;
    ~CStepTable() override;
    CStepTable(const CStepTable&) = delete;
    CStepTable& operator=(const CStepTable&) = delete;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    // The rows' class only.
    SERI::IComplexType* create(const std::string& typeName) override;

    // Builds the maps from the rows (once; later calls only answer true).
    bool prepare();
    // The stored step nearest to the step replaces it; its position is given. False before
    // prepare and for an empty table (nothing changes then).
    bool findNearestStep(std::int32_t& step, double& positionMm);
    bool findNearestPosition(double& positionMm, std::int32_t& step);

    bool isPrepared() const { return m_prepared; }
    // Takes the row (before prepare).
    void addRow(CStepTableRow* row) { m_rows.push_back(row); }
    std::size_t getRowCount() const { return m_rows.size(); }

private:
    void deleteRows();

    std::unique_ptr<CSmartMap<double, std::int32_t>> m_positions;
    std::unique_ptr<CSmartMap<std::int32_t, double>> m_steps;
    std::vector<CStepTableRow*> m_rows;
    std::uint16_t m_objectId = 1;
    bool m_prepared = false;
};

}  // namespace PDU

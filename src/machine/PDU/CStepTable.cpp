/*
 * Turns step and position pairs into two sorted maps, one per search direction, and answers
 * nearest-value queries from them. Rows are streamed or added first, then prepare runs, then the
 * searches work. The table owns its rows until prepare or the destructor deletes them.
 */
#include "machine/PDU/CStepTable.h"

#include "serialisation/SERI/Serialize.h"

namespace PDU {

void CStepTableRow::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Step", m_step);
    SERI::stream(context, "PositionMm", m_positionMm);
}

CStepTable::~CStepTable()
{
    deleteRows();
}

void CStepTable::deleteRows()
{
    for (CStepTableRow* row : m_rows) delete row;
    m_rows.clear();
}

void CStepTable::serialize(SERI::ISerContext& context)
{
    // The table passes itself as the factory, so create makes the rows and answers null for a
    // foreign type name.
    SERI::stream(context, "Table", m_rows, *this);
}

SERI::IComplexType* CStepTable::create(const std::string& typeName)
{
    return typeName == CStepTableRow::kClassName ? new CStepTableRow : nullptr;
}

bool CStepTable::prepare()
{
    // A prepared table stays as it is: rows added later do not reach the maps.
    if (m_prepared) return true;
    m_positions = std::make_unique<CSmartMap<double, std::int32_t>>();
    m_steps = std::make_unique<CSmartMap<std::int32_t, double>>();
    for (const CStepTableRow* row : m_rows) {
        m_positions->add(row->getPositionMm(), row->getStep());
        m_steps->add(row->getStep(), row->getPositionMm());
    }
    // The maps would otherwise sort themselves during the first search; sorted here, they are no
    // longer changed by searching.
    m_positions->sort();
    m_steps->sort();
    deleteRows();
    m_prepared = true;
    return true;
}

// With steps 0 and 100 stored, a query for 60 becomes 100, and so does 50, because the higher key
// wins at equal distance.
bool CStepTable::findNearestStep(std::int32_t& step, double& positionMm)
{
    if (!m_prepared) return false;
    const auto* nearest = m_steps->findNearest(step);
    if (nearest == nullptr) return false;
    step = nearest->first;
    positionMm = nearest->second;
    return true;
}

bool CStepTable::findNearestPosition(double& positionMm, std::int32_t& step)
{
    if (!m_prepared) return false;
    const auto* nearest = m_positions->findNearest(positionMm);
    if (nearest == nullptr) return false;
    positionMm = nearest->first;
    step = nearest->second;
    return true;
}

}  // namespace PDU

/*
 * Turns emulated doubles into the integers handed to machine packages, and keeps a point's
 * registration tied to the identity that made it. The id has to be preset or read by
 * initFromExpression before registerIOPoint uses it as the key; the destructor then relies on the
 * pointer that call recorded.
 */
#include "emulator/PFE/CIOPoint.h"

#include <cmath>

#include "emulator/PFE/CExpression.h"
#include "framework/TCSI/TraceLevels.h"
#include "io/IOPI/IIOPointMGR.h"

namespace PFE {

std::int32_t pointValue(double value)
{
    if (!std::isfinite(value)) return 0;
    // The remainder of the whole part by 2^32 is exact and keeps the low 32 bits.
    const double low = std::fmod(std::trunc(value), 4294967296.0);
    // The step through int64 is needed because converting a negative double straight to unsigned
    // is undefined; -2.0 becomes 0xFFFFFFFE and then -2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(low)));
}

CIOPoint::~CIOPoint()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (m_registered == nullptr || points == nullptr) return;
    // The id may meanwhile belong to another point, which must stay registered.
    if (points->existsIOPoint(m_pointId) && points->getIOPoint(m_pointId) == m_registered) points->unregisterIOPoint(m_pointId);
}

void CIOPoint::initFromExpression(CExpression& expression)
{
    if (m_pointId.empty()) m_pointId = expression.readText("PointId");
    m_description = expression.readText("Description");
}

void CIOPoint::registerIOPoint(CExpression& expression, IOPI::IIOPoint* point)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points == nullptr) return;
    if (points->existsIOPoint(m_pointId)) {
        expression.report(TCSI::Level::Error, "the point id '" + m_pointId + "' is registered already");
        return;
    }
    points->registerIOPoint(m_pointId, point);
    m_registered = point;
}

void CNumericIOPoint::initFromExpression(CExpression& expression)
{
    CIOPoint::initFromExpression(expression);
    m_rangeMin = expression.readUnsignedInteger("RangeMin");
    m_rangeMax = expression.readUnsignedInteger("RangeMax");
}

}  // namespace PFE

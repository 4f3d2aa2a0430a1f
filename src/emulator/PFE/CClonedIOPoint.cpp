/*
 * Registers an existing point once more under a second id. resolve finds the source's id, and
 * registerPoints uses it later, when the source must already be registered.
 */
#include "emulator/PFE/CClonedIOPoint.h"

#include "emulator/PFE/CAttribute.h"
#include "framework/TCSI/TraceLevels.h"
#include "io/IOPI/IIOPointMGR.h"

namespace PFE {

CClonedIOPoint::~CClonedIOPoint()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // m_registered keeps a clone that was refused for a taken id from withdrawing the other
    // owner's point.
    if (m_registered && points != nullptr) points->unregisterIOPoint(m_pointId);
}

void CClonedIOPoint::resolve()
{
    m_pointId = readText("PointId");
    m_sourceName = readText("CloneOf");
    // Without the attribute there is nothing to look up, and the source id keeps its placeholder.
    if (getAttributes().count("CloneOf") == 0) return;
    CExpression* source = resolveReference(m_sourceName);
    if (source != nullptr) m_sourcePointId = source->readText("PointId");
}

void CClonedIOPoint::registerPoints()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points != nullptr) {
        if (!points->existsIOPoint(m_sourcePointId)) {
            report(TCSI::Level::Error, "no point '" + m_sourcePointId + "' is registered to be cloned");
        } else if (points->existsIOPoint(m_pointId)) {
            report(TCSI::Level::Error, "the point id '" + m_pointId + "' is registered already");
        } else {
            points->registerIOPoint(m_pointId, points->getIOPoint(m_sourcePointId));
            m_registered = true;
        }
    }
    CExpression::registerPoints();
}

}  // namespace PFE

/*
 * Reads the calibration points from the configuration and turns the two parameter names of a point
 * into catalogue ids and step values. The three step getters share stepsField, which reaches the
 * last announced record through the id found by lookUp. The collection owns its points and makes
 * them through the global factory while it is being read.
 */
#include "machine/TTAVX1/CCalibrationPoint.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

namespace {

// The name is looked up again on each call, and a hit refreshes the cached id. A failed lookup
// falls back on the id found earlier, so the check fails just for a name that was never found.
std::int32_t lookUp(const std::string& name, std::int32_t& cached)
{
    const std::int32_t id = PARI::CParamInfo::getId(name);
    if (id != -1) cached = id;
    QEL_ASSERT(cached != -1);
    return cached;
}

}  // namespace

void CCalibrationPoint::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Point", m_point);
    SERI::stream(context, "ParamSteps", m_paramSteps);
    SERI::stream(context, "ParamGram", m_paramGram);
    SERI::stream(context, "StepsAbsTollerance", m_tolerance);
}

std::int32_t CCalibrationPoint::getParamStepsId()
{
    return lookUp(m_paramSteps, m_stepsId);
}

std::int32_t CCalibrationPoint::getParamGramId()
{
    return lookUp(m_paramGram, m_gramId);
}

bool CCalibrationPoint::namesAreKnown() const
{
    return PARI::CParamInfo::getId(m_paramSteps) != -1 && PARI::CParamInfo::getId(m_paramGram) != -1;
}

std::int32_t CCalibrationPoint::stepsField(EField field)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(getParamStepsId());
    // Without a value the result is 0, which a caller cannot tell from a real position 0.
    if (!PARI::CParameter::hasValueConst(last, PARI::CParameter::Temp, true)) return 0;
    const PARI::CVariant* value = nullptr;
    switch (field) {
    case EField::Default: value = last->getValue(PARI::CParameter::Default, false); break;
    case EField::Min: value = last->getMin(); break;
    case EField::Max: value = last->getMax(); break;
    }
    // The pointer is checked as well, since a record with a value may still lack a minimum or
    // maximum.
    if (value == nullptr || !value->isScalar()) return 0;
    return value->getLong();
}

std::int32_t CCalibrationPoint::getStepsValue()
{
    return stepsField(EField::Default);
}

std::int32_t CCalibrationPoint::getStepsMin()
{
    return stepsField(EField::Min);
}

std::int32_t CCalibrationPoint::getStepsMax()
{
    return stepsField(EField::Max);
}

CCalibrationPointCollection::~CCalibrationPointCollection()
{
    clear();
}

void CCalibrationPointCollection::clear()
{
    for (CCalibrationPoint* point : m_points) delete point;
    m_points.clear();
}

void CCalibrationPointCollection::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Points", m_points, *this);
}

SERI::IComplexType* CCalibrationPointCollection::create(const std::string& typeName)
{
    return SERI::CGlobalFactory::getInstance().create(typeName);
}

CCalibrationPoint* CCalibrationPointCollection::at(std::int32_t index) const
{
    // Negative indexes are refused before the cast, which would turn -1 into a huge unsigned
    // value.
    if (index < 0 || index >= size()) return nullptr;
    return m_points[static_cast<std::size_t>(index)];
}

}  // namespace TTAVX1

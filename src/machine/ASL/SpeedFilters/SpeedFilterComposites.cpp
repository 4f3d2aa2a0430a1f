/*
 * Combines calculations into sets, chains and switches, and passes serialisation and reset down to
 * the nested objects. Reading a configuration builds the tree through CSpeedFiltersFactory;
 * deleting the root then deletes all that it owns. A chain lets its elements change one shared
 * record, while the switch gives each branch a copy and merges the results.
 */
#include "machine/ASL/SpeedFilters/SpeedFilterComposites.h"

#include <string>

#include "machine/ASL/SpeedFilters/CSpeedFiltersFactory.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/Serialize.h"

namespace ASL {

CKMTFilterSet::~CKMTFilterSet()
{
    delete m_calculation1;
    delete m_calculation2;
    delete m_calculation3;
}

void CKMTFilterSet::serialize(SERI::ISerContext& c)
{
    CSpeedFiltersFactory& factory = CSpeedFiltersFactory::instance();
    SERI::stream(c, "KMT1SpeedCalculation", m_calculation1, factory);
    SERI::stream(c, "KMT2SpeedCalculation", m_calculation2, factory);
    SERI::stream(c, "KMT3SpeedCalculation", m_calculation3, factory);
}

CKMTFilterSet* CKMTFilterSet::clone()
{
    std::string bytes;
    {
        // The scope ends the writer and its output stream, after the flush, before the bytes are
        // read back.
        SERI::CBinaryBufferWriter writer(bytes);
        SERI::CObj2ByteStream output(&writer);
        output.streamComplexType(*this);
        writer.flush();
    }
    // Only the serialised attributes travel to the copy; sums, histories and resolutions do not.
    // Its calculations need a reset before their first calculate.
    auto* copy = new CKMTFilterSet;
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    SERI::CByteStream2Obj input(&reader);
    input.streamComplexType(*copy);
    return copy;
}

CKMTFilterList::~CKMTFilterList()
{
    for (IKMTSpeedCalculation* filter : m_filters) delete filter;
}

void CKMTFilterList::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Filters", m_filters, CSpeedFiltersFactory::instance());
}

void CKMTFilterList::calculate(CSpeedCalculationData& data)
{
    // Order matters: CKMTCalculateRPM overwrites rpm, so a smoothing filter placed before it would
    // lose its result.
    for (IKMTSpeedCalculation* filter : m_filters) filter->calculate(data);
}

void CKMTFilterList::reset(float resolutionX, float resolutionY)
{
    for (IKMTSpeedCalculation* filter : m_filters) filter->reset(resolutionX, resolutionY);
}

CKMTSpeedFilterSwitch::~CKMTSpeedFilterSwitch()
{
    delete m_above;
    delete m_below;
}

void CKMTSpeedFilterSwitch::serialize(SERI::ISerContext& c)
{
    CSpeedFiltersFactory& factory = CSpeedFiltersFactory::instance();
    SERI::stream(c, "RPMSwitch", m_switchRpm);
    SERI::stream(c, "SpeedCalculationAbove", m_above, factory);
    SERI::stream(c, "SpeedCalculationBelow", m_below, factory);
}

void CKMTSpeedFilterSwitch::calculate(CSpeedCalculationData& data)
{
    // Both branches run on each sample, even if their answer is not used, so their histories stay
    // up to date. A missing branch answers with the incoming rpm.
    CSpeedCalculationData above = data;
    CSpeedCalculationData below = data;
    if (m_above != nullptr) m_above->calculate(above);
    if (m_below != nullptr) m_below->calculate(below);
    if (above.rpm > m_switchRpm && below.rpm > m_switchRpm) {
        data.rpm = above.rpm;
        data.calculation = above.calculation;
    } else if (above.rpm <= m_switchRpm && below.rpm <= m_switchRpm) {
        data.rpm = below.rpm;
        data.calculation = below.calculation;
    } else {
        // With a switch at 1000, answers of 1200 and 900 disagree and give 1050. The sum is 64
        // bits wide because two large speeds could overflow 32.
        data.rpm = static_cast<std::int32_t>((static_cast<std::int64_t>(above.rpm) + below.rpm) / 2);
        data.calculation = this;
    }
    data.singleShot = false;
}

void CKMTSpeedFilterSwitch::reset(float resolutionX, float resolutionY)
{
    if (m_above != nullptr) m_above->reset(resolutionX, resolutionY);
    if (m_below != nullptr) m_below->reset(resolutionX, resolutionY);
}

}  // namespace ASL

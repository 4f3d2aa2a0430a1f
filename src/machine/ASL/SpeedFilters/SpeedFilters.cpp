/*
 * Implements the single steps that turn sensor movement into a sewing speed. CKMTCalculateRPM
 * derives rpm from the counts of one sample, and the average, median, FIR, hysteresis, boost and
 * single-shot steps then rework the rpm they find in the record. Their results depend on state
 * kept between samples, so samples must arrive in order, and reset must come after serialize
 * because it takes history lengths and the sample countdown from the configured attributes.
 */
#include "machine/ASL/SpeedFilters/SpeedFilters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machine/ASL/SpeedFilters/CSpeedFiltersFactory.h"
#include "machine/ASL/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace ASL {

namespace speed {

double distance(std::int64_t x, std::int64_t y, float resolutionX, float resolutionY)
{
    const double mmX = static_cast<double>(x) * static_cast<double>(resolutionX);
    const double mmY = static_cast<double>(y) * static_cast<double>(resolutionY);
    return std::sqrt(mmX * mmX + mmY * mmY);
}

std::int32_t toInt32(double value)
{
    // Not a number fails both comparisons below and would reach the cast. Converting a double that
    // does not fit the integer type is undefined, so the limits are tested first.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace speed

// --- CKMTCalculateRPM ---------------------------------------------------------------------------

void CKMTCalculateRPM::calculate(CSpeedCalculationData& data)
{
    data.rpm = 0;
    // A stitch length of 0 would be a division by zero; the record then gets rpm 0 and keeps its
    // previous calculation.
    if (data.stitchLengthUm != 0) {
        const double mm = speed::distance(data.dx, data.dy, m_resolutionX, m_resolutionY);
        // The factor 1000 turns millimetres into the unit of stitchLengthUm. A movement of 0.5 mm
        // at a stitch length of 2000 gives 0.5 * 6000 * 1000 / 2000 = 1500 rpm.
        data.rpm = speed::toInt32(mm * 6000.0 * 1000.0 / static_cast<double>(data.stitchLengthUm));
        data.calculation = this;
    }
    data.singleShot = false;
}

void CKMTCalculateRPM::reset(float resolutionX, float resolutionY)
{
    m_resolutionX = resolutionX;
    m_resolutionY = resolutionY;
}

// --- histories ----------------------------------------------------------------------------------

bool CKMTHistoryFilter::push(std::int32_t rpm)
{
    // Also keeps the modulo below from dividing by zero, as before the first reset or with a
    // configured length of 0.
    if (m_history.empty()) return false;
    // The oldest entry drops out and takes the newest speed.
    m_newest = (m_newest + m_history.size() - 1) % m_history.size();
    // With 4 entries and the newest at index 0, the new one goes to index 3, and at(1) then finds
    // the former newest at index 0.
    m_history[m_newest] = rpm;
    return true;
}

void CKMTHistoryFilter::limit(std::uint32_t& size, const char* className)
{
    if (size <= speed::kMaxHistory) return;
    trace(TCSI::Level::Error, className, ": a history of ", size, " is above ", speed::kMaxHistory, ", ",
          speed::kMaxHistory, " is used");
    size = speed::kMaxHistory;
}

void CKMTRPMAverage::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Size", m_size);
    limit(m_size, kTypeName);
    // Built here because the name depends on the limited size, for example AVG-8; until the first
    // serialize it is empty.
    m_filterName = "AVG-" + std::to_string(m_size);
}

void CKMTRPMAverage::calculate(CSpeedCalculationData& data)
{
    if (!push(data.rpm)) return;
    std::uint32_t sum = 0;
    for (const std::int32_t rpm : m_history) sum += static_cast<std::uint32_t>(rpm);
    // The divisor is the full length, although the history starts as zeros. With Size 4, a steady
    // 400 after reset therefore climbs through 100, 200 and 300 to 400.
    data.rpm = static_cast<std::int32_t>(sum / static_cast<std::uint32_t>(m_history.size()));
    data.calculation = this;
    data.singleShot = false;
}

void CKMTRPMMedian::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Size", m_size);
    limit(m_size, kTypeName);
}

void CKMTRPMMedian::reset(float resolutionX, float resolutionY)
{
    CKMTHistoryFilter::reset(resolutionX, resolutionY);
    // Sized in advance so that calculate can refill the buffer without a new allocation.
    m_sorted.assign(m_size, 0);
}

void CKMTRPMMedian::calculate(CSpeedCalculationData& data)
{
    if (!push(data.rpm)) return;
    // Sorting works on a copy because the ring must keep its order of arrival.
    m_sorted.assign(m_history.begin(), m_history.end());
    std::sort(m_sorted.begin(), m_sorted.end());
    // An even length takes the upper of the two middle values: 0, 0, 300, 400 gives 300.
    data.rpm = m_sorted[m_sorted.size() / 2];
    data.singleShot = false;
}

void CKMTRPMFIR::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Coeffs", m_coeffs);
    std::uint32_t size = static_cast<std::uint32_t>(m_coeffs.size());
    limit(size, kTypeName);
    // Cutting drops the last coefficients, which weigh the oldest speeds. The history length
    // follows this vector, so at(i) has an entry for each coefficient.
    m_coeffs.resize(size);
}

void CKMTRPMFIR::calculate(CSpeedCalculationData& data)
{
    if (!push(data.rpm)) return;
    double sum = 0.0;
    // The weights are not normalised. Coefficients 0.75 and 0.25 with 400 followed by 800 give
    // 0.75 * 800 + 0.25 * 400 = 700.
    for (std::size_t i = 0; i < m_coeffs.size(); ++i) sum += static_cast<double>(at(i)) * m_coeffs[i];
    data.rpm = speed::toInt32(sum);
    data.calculation = this;
    data.singleShot = false;
}

// --- CKMTSpeedHysteresisPercentage --------------------------------------------------------------

void CKMTSpeedHysteresisPercentage::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Percentage", m_percentage);
}

void CKMTSpeedHysteresisPercentage::calculate(CSpeedCalculationData& data)
{
    // A percentage of 0 or less switches the filter off, and the held speed is not updated either.
    if (m_percentage <= 0) return;
    const std::int64_t held = m_held;
    // Holding 1000 at 5 percent, the band is 50: speeds from 950 to 1050 become 1000, and 1051
    // passes and is held next. After reset the held speed is 0 with an empty band, so the first
    // other speed passes at once.
    const std::int64_t band = held * m_percentage / 100;
    if (held - band <= data.rpm && data.rpm <= held + band) {
        data.rpm = m_held;
        data.calculation = this;
    } else {
        m_held = data.rpm;
    }
}

// --- CKMTSpeedBoostFirstStitch ------------------------------------------------------------------

CKMTSpeedBoostFirstStitch::~CKMTSpeedBoostFirstStitch()
{
    delete m_boostCalculation;
}

void CKMTSpeedBoostFirstStitch::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "BoostRPM", m_boostRpm);
    SERI::stream(c, "BoostSpeedCalculation", m_boostCalculation, CSpeedFiltersFactory::instance());
}

void CKMTSpeedBoostFirstStitch::reset(float resolutionX, float resolutionY)
{
    m_phase = 0;
    m_boostStitch = 0;
    if (m_boostCalculation != nullptr) m_boostCalculation->reset(resolutionX, resolutionY);
}

void CKMTSpeedBoostFirstStitch::calculate(CSpeedCalculationData& data)
{
    std::int32_t inner = data.rpm;
    if (m_boostCalculation != nullptr) {
        // The nested calculation gets a copy, so the phases below still compare the incoming rpm;
        // only its speed is used.
        CSpeedCalculationData copy = data;
        m_boostCalculation->calculate(copy);
        inner = copy.rpm;
    }
    const auto boost = [&] {
        data.rpm = std::max(m_boostRpm, inner);
        data.calculation = this;
    };
    switch (m_phase) {
    case 0:
        if (data.rpm >= data.minRpm) break;
        // A mark of 0 means that no boost is remembered. Otherwise slow samples up to 2 stitches
        // past the mark move it along instead of arming: with a mark of 10, a slow sample at 12
        // sets it to 12, and one at 15 arms. The unsigned difference also holds when the counter
        // wraps.
        if (m_boostStitch != 0 &&
            static_cast<std::uint32_t>(data.stitchCount) - static_cast<std::uint32_t>(m_boostStitch) <= 2U) {
            m_boostStitch = data.stitchCount;
        } else {
            m_phase = 1;
        }
        break;
    case 1:
        // The speed reached BoostRPM by itself, so the boost is dropped and its mark cleared.
        if (data.rpm >= m_boostRpm) {
            m_boostStitch = 0;
            m_phase = 0;
        } else if (inner >= data.minRpm) {
            boost();
            m_boostStitch = data.stitchCount;
            m_phase = 2;
        }
        break;
    default:
        // A changed stitch count ends the boost, and this sample already passes unraised.
        if (data.stitchCount != m_boostStitch) {
            m_phase = 0;
        } else if (data.rpm < m_boostRpm) {
            boost();
        }
        break;
    }
}

// --- CKMTSingleShot -----------------------------------------------------------------------------

void CKMTSingleShot::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "ShotRPM", m_shotRpm);
    SERI::stream(c, "RPMSwitchToContinuousSpeed", m_switchRpm);
}

void CKMTSingleShot::reset(float resolutionX, float resolutionY)
{
    m_resolutionX = resolutionX;
    m_resolutionY = resolutionY;
    m_sumX = 0;
    m_sumY = 0;
}

void CKMTSingleShot::calculate(CSpeedCalculationData& data)
{
    // Fast sewing leaves the record untouched and discards the collected movement, so a later slow
    // phase starts from zero.
    if (data.rpm >= m_switchRpm) {
        m_sumX = 0;
        m_sumY = 0;
        return;
    }
    m_sumX += data.dx;
    m_sumY += data.dy;
    const double mm = speed::distance(m_sumX, m_sumY, m_resolutionX, m_resolutionY);
    // The sums are signed, so movement back and forth cancels out. At a stitch length of 2500, 2.4
    // mm gives 0 and 2.6 mm fires a shot; the 0.1 mm beyond the length is not carried over.
    if (static_cast<double>(data.stitchLengthUm) <= mm * 1000.0) {
        data.rpm = m_shotRpm;
        data.singleShot = true;
        m_sumX = 0;
        m_sumY = 0;
    } else {
        data.rpm = 0;
    }
    data.calculation = this;
}

// --- CKMTDetectFabricMoved ----------------------------------------------------------------------

void CKMTDetectFabricMoved::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "NrOfSamples", m_samples);
    SERI::stream(c, "MinDistanceMM", m_minDistanceMm);
}

void CKMTDetectFabricMoved::reset(float resolutionX, float resolutionY)
{
    m_resolutionX = resolutionX;
    m_resolutionY = resolutionY;
    m_sumX = 0;
    m_sumY = 0;
    m_countdown = m_samples;
    m_moved = true;
}

void CKMTDetectFabricMoved::calculate(CSpeedCalculationData& data)
{
    m_sumX += data.dx;
    m_sumY += data.dy;
    // Counted down by 1; decided when it reaches 0 or less.
    if (m_countdown <= 1) {
        const double mm = speed::distance(m_sumX, m_sumY, m_resolutionX, m_resolutionY);
        // The distance is truncated before the comparison, so a minimum of 2 is exceeded only from
        // 3 mm on; 2.9 mm counts as 2.
        m_moved = speed::toInt32(mm) > m_minDistanceMm;
        m_sumX = 0;
        m_sumY = 0;
        // With 5 samples, four calls count down to 1 and the fifth decides. A configured 0 or 1
        // decides on each sample.
        m_countdown = m_samples;
    } else {
        --m_countdown;
    }
    data.fabricMoved = m_moved;
}

}  // namespace ASL

/*
 * Streams the stored rows of the stitch recognition and tests whether four needle positions have
 * the directions a row asks for, by reducing each pair of positions to a sign.
 */
#include "machine/TTAVX1/CStitchArrangement.h"

#include "machine/TTAVX1/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

namespace {

// 1 when a lies above b, -1 below, 0 at the same place.
std::int32_t direction(std::int32_t a, std::int32_t b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

bool fits(std::int32_t wanted, std::int32_t found)
{
    return wanted == CStitchArrangementConfig::kAny || wanted == found;
}

}  // namespace

void CStitchArrangementConfig::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Nr", m_number);
    SERI::stream(context, "PositionLast", m_positionLast);
    SERI::stream(context, "PositionNext", m_positionNext);
    SERI::streamOptional(context, "PositionOld", m_positionOld, m_positionOld);
    SERI::stream(context, "UseOffset", m_useOffset);
}

// All three directions must fit. With old 5, last 0, actual 5, next 0 they are last -1, next -1
// and old 1, so a row -1, -1, kAny matches. The factor is written only on a match; otherwise the
// caller's value stays.
std::int32_t CStitchArrangementConfig::match(double& factor, std::int32_t last, std::int32_t actual, std::int32_t next,
                                             std::int32_t old) const
{
    const std::int32_t dirLast = direction(last, actual);
    const std::int32_t dirNext = direction(next, actual);
    const std::int32_t dirOld = direction(old, last);
    if (!fits(m_positionLast, dirLast) || !fits(m_positionNext, dirNext) || !fits(m_positionOld, dirOld)) return 0;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Arrangement: ", dirOld, " ", dirLast, " 0 ",
              dirNext, " , UseOffset: ", m_useOffset);
    factor = m_useOffset;
    return m_number;
}

void CDynamicTensionRow::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StitchWidthDiff", m_stitchWidthDiff);
    SERI::stream(context, "TensionOffset", m_tensionOffset);
}

}  // namespace TTAVX1

/*
 * Serialises the millimetre move with its optional neighbours and tests steps against the last
 * reported range. Both neighbours pass through one helper that maps null to a marker value and
 * back.
 */
#include "interfaces/NPXI/NeedlePositionMessages.h"

namespace NPXI {

QEL_DEFINE_MESSAGE(CMsgNPXSetMaxTraversingRangeMm);
QEL_DEFINE_MESSAGE(CMsgNPXSetCurrent);
QEL_DEFINE_MESSAGE(CMsgNPXMoveToPositionSteps);
QEL_DEFINE_MESSAGE(CMsgNPXCalibrate);
QEL_DEFINE_MESSAGE_POOL(CMsgNPXMoveToPositionMm, 32);
QEL_DEFINE_MESSAGE(CMsgNPXStateChanged);

namespace {

constexpr float kNullMm = 100.0F;

// Null travels as the default, which is then left out; the default read back is null.
void streamNullable(SERI::ISerContext& c, const char* name, AXIS::Millimetres& value)
{
    // One path serves reading and writing: null goes in as 100.0, and a stream value of 80.0 comes
    // out as 80.0. The assignment back also runs on writing, so a held 100.0 turns null in the
    // sender's own message too.
    float mm = value.isNull() ? kNullMm : value.getValue();
    SERI::streamOptional(c, name, mm, kNullMm);
    value = mm == kNullMm ? AXIS::Millimetres() : AXIS::Millimetres(mm);
}

}  // namespace

void CMsgNPXMoveToPositionMm::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Mm", m_mm);
    SERI::stream(c, "Behavior", m_behavior);
    streamNullable(c, "LastMm", m_lastMm);
    streamNullable(c, "NextMm", m_nextMm);
}

bool CMsgNPXMoveToPositionMm::read(const AXIS::Millimetres& value, float& mm)
{
    // On null, mm keeps the caller's value.
    if (value.isNull()) return false;
    mm = value.getValue();
    return true;
}

bool CMsgNPXStateChanged::isInRange(std::int32_t steps)
{
    const MMU::CRcPtrConst<CMsgNPXStateChanged> last = getLastMessage();
    return !last.isNull() && last->mapping().isInRange(steps);
}

}  // namespace NPXI

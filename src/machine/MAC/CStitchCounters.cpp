/*
 * Counts stitches and minutes per kind of work and derives from them how much was sewn since the
 * last lubrication and maintenance. setRunMode points m_current at one record, and countStitch and
 * countMinute add to it, or do nothing when there is none. A reset leaves the counters alone and
 * stores the present maintenanceCount as a reference to subtract later. fromRecord and toRecord
 * exchange everything with the stored data; fromRecord does not call capReferences, so references
 * above the count stand until that runs.
 */
#include "machine/MAC/CStitchCounters.h"

#include <algorithm>
#include <limits>

#include "persistence/SDDI/CStitchCounterData.h"

namespace MAC {

namespace {

// The 32-bit value of a wider result, wrapped.
std::int32_t wrap(std::int64_t value)
{
    // Keeps the low 32 bits: 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::int32_t notNegative(std::int32_t value)
{
    return std::max<std::int32_t>(value, 0);
}

// Positions of the stitch-counter record.
enum ERecordValue {
    // Both fromRecord and toRecord use these positions; a changed number would read values already
    // stored from the wrong place.
    kKmtStitches = 1,
    kEmbroideryStitches = 2,
    kLubricationReference = 3,
    kMaintenanceReference = 4,
    kSewingStitches = 5,
    kKmtMinutes = 6,
    kEmbroideryMinutes = 7,
    kPowerOnMinutes = 8,
    kSewingMinutes = 9,
};

}  // namespace

int CStitchCounters::modeOf(std::int32_t runMode)
{
    // Run modes 1 and 3 share the embroidery record. A mode without a record, such as 2, gives -1,
    // and setRunMode then stops the counting.
    switch (runMode) {
    case 0: return Sewing;
    case 1:
    case 3: return Embroidery;
    case 6: return StitchRegulator;
    default: return -1;
    }
}

void CStitchCounters::setRunMode(std::int32_t runMode)
{
    const int mode = modeOf(runMode);
    m_current.store(mode < 0 ? nullptr : &m_records[mode]);
}

void CStitchCounters::countStitch()
{
    // The pointer is loaded once, so a mode change in between cannot turn it null after the test;
    // that stitch still goes to the previous record.
    if (CRecord* current = m_current.load()) current->stitches.fetch_add(1);
}

void CStitchCounters::countMinute(bool running)
{
    CRecord* current = m_current.load();
    // Power-on minutes, too, pass uncounted while the mode has no record.
    if (current == nullptr) return;
    m_powerOnMinutes.fetch_add(1);
    if (running) current->workingMinutes.fetch_add(1);
}

std::int32_t CStitchCounters::totalStitches() const
{
    std::int64_t sum = 0;
    for (const CRecord& r : m_records) sum += r.stitches.load();
    return wrap(sum);
}

std::int32_t CStitchCounters::totalWorkingMinutes() const
{
    std::int64_t sum = 0;
    for (const CRecord& r : m_records) sum += r.workingMinutes.load();
    return wrap(sum);
}

std::int32_t CStitchCounters::maintenanceCount() const
{
    // Embroidery and stitch-regulator stitches weigh half, each rounded down by itself: 100
    // sewing, 51 embroidery and 51 regulated stitches give 100 + 25 + 25 = 150.
    return wrap(std::int64_t(m_records[Sewing].stitches.load()) + m_records[Embroidery].stitches.load() / 2 +
                m_records[StitchRegulator].stitches.load() / 2);
}

std::int32_t CStitchCounters::stitchesSinceLubrication() const
{
    return wrap(std::int64_t(maintenanceCount()) - m_lubricationReference.load());
}

std::int32_t CStitchCounters::stitchesSinceMaintenance() const
{
    return wrap(std::int64_t(maintenanceCount()) - m_maintenanceReference.load());
}

void CStitchCounters::resetLubrication()
{
    m_lubricationReference.store(maintenanceCount());
}

void CStitchCounters::resetMaintenance()
{
    // Read once, so both references get the same value even if stitches are counted meanwhile.
    // Maintenance thus includes a lubrication.
    const std::int32_t count = maintenanceCount();
    m_lubricationReference.store(count);
    m_maintenanceReference.store(count);
}

void CStitchCounters::fromRecord(const SDDI::CStitchCounterData& data)
{
    m_records[StitchRegulator].stitches.store(notNegative(data.getValue(kKmtStitches)));
    m_records[Embroidery].stitches.store(notNegative(data.getValue(kEmbroideryStitches)));
    m_records[Sewing].stitches.store(notNegative(data.getValue(kSewingStitches)));
    m_records[StitchRegulator].workingMinutes.store(notNegative(data.getValue(kKmtMinutes)));
    m_records[Embroidery].workingMinutes.store(notNegative(data.getValue(kEmbroideryMinutes)));
    m_records[Sewing].workingMinutes.store(notNegative(data.getValue(kSewingMinutes)));
    m_powerOnMinutes.store(notNegative(data.getValue(kPowerOnMinutes)));
    m_lubricationReference.store(data.getValue(kLubricationReference));
    m_maintenanceReference.store(data.getValue(kMaintenanceReference));
    std::int64_t sum = 0;
    for (const CRecord& r : m_records) sum += r.stitches.load();
    // Stitch counts whose sum does not fit 32 bits are all dropped: 2000000000 + 200000000 exceeds
    // 2147483647, so the three become 0. Minutes and references stay as loaded.
    if (sum > std::numeric_limits<std::int32_t>::max()) {
        for (CRecord& r : m_records) r.stitches.store(0);
    }
}

void CStitchCounters::toRecord(SDDI::CStitchCounterData& data) const
{
    data.setValue(kKmtStitches, m_records[StitchRegulator].stitches.load());
    data.setValue(kEmbroideryStitches, m_records[Embroidery].stitches.load());
    data.setValue(kLubricationReference, m_lubricationReference.load());
    data.setValue(kMaintenanceReference, m_maintenanceReference.load());
    data.setValue(kSewingStitches, m_records[Sewing].stitches.load());
    data.setValue(kKmtMinutes, m_records[StitchRegulator].workingMinutes.load());
    data.setValue(kEmbroideryMinutes, m_records[Embroidery].workingMinutes.load());
    data.setValue(kPowerOnMinutes, m_powerOnMinutes.load());
    data.setValue(kSewingMinutes, m_records[Sewing].workingMinutes.load());
}

void CStitchCounters::capReferences()
{
    // No reference may lie above the count, or the stitches since then would be negative: with
    // count 1000, a lubrication reference of 5000 becomes 1000.
    const std::int32_t count = maintenanceCount();
    if (count < m_lubricationReference.load()) m_lubricationReference.store(count);
    if (count < m_maintenanceReference.load()) m_maintenanceReference.store(count);
    // Maintenance also lubricates, so the lubrication reference may not be the older one: 300
    // against a maintenance reference of 700 becomes 700. Done after both caps, this cannot exceed
    // the count.
    if (m_lubricationReference.load() < m_maintenanceReference.load()) {
        m_lubricationReference.store(m_maintenanceReference.load());
    }
}

}  // namespace MAC

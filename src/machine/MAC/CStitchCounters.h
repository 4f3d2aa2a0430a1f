// The figures of the machine's life that the machine observer keeps: per counted run mode
// (sewing: run mode 0; embroidery: 1 and 3; stitch-regulated sewing: 6) the stitches and the
// working minutes, the power-on minutes, and the maintenance count at the last lubrication and
// the last maintenance. The totals of stitches and working minutes are the sums over the three
// modes. The maintenance count is the sewing stitches plus half the embroidery and half the
// stitch-regulated stitches (each half rounded down).
//
// Stitches are counted on the drive's thread while the run mode is set on the machine
// controller's: every figure is an atomic 32-bit value (sums and differences wrap as 32-bit
// numbers do), so any thread may count, read or store them.
//
// The EEPROM keeps them in its stitch-counter record, values 1 to 9: stitch-regulated stitches,
// embroidery stitches, lubrication reference, maintenance reference, sewing stitches,
// stitch-regulated minutes, embroidery minutes, power-on minutes, sewing minutes.
#pragma once

#include <atomic>
#include <cstdint>

namespace SDDI {
class CStitchCounterData;
}

namespace MAC {

class CStitchCounters {
public:
    enum EMode { Sewing, Embroidery, StitchRegulator, modeCount };

    struct CRecord {
        std::atomic<std::int32_t> stitches{0};
        std::atomic<std::int32_t> workingMinutes{0};
    };

    // The record a run mode counts in, or none (-1).
    static int modeOf(std::int32_t runMode);
    // Selects the record of the run mode, or none.
    void setRunMode(std::int32_t runMode);
    bool isCounting() const { return m_current.load() != nullptr; }

    // One stitch in the current record (nothing without one).
    void countStitch();
    // One minute of power-on time, and of working time in the current record while the motor
    // runs; nothing without a current record.
    void countMinute(bool running);

    CRecord& record(EMode mode) { return m_records[mode]; }
    const CRecord& record(EMode mode) const { return m_records[mode]; }
    std::int32_t totalStitches() const;
    std::int32_t totalWorkingMinutes() const;
    std::int32_t getPowerOnMinutes() const { return m_powerOnMinutes.load(); }
    void setPowerOnMinutes(std::int32_t minutes) { m_powerOnMinutes.store(minutes); }
    std::int32_t maintenanceCount() const;
    std::int32_t getLubricationReference() const { return m_lubricationReference.load(); }
    std::int32_t getMaintenanceReference() const { return m_maintenanceReference.load(); }
    std::int32_t stitchesSinceLubrication() const;
    std::int32_t stitchesSinceMaintenance() const;

    // The lubrication reference, or both references, moved to the maintenance count now.
    void resetLubrication();
    void resetMaintenance();

    // The stored record: negative counts read as 0, the references as they are; stitch
    // counts whose sum does not fit 32 bits are all set to 0.
    void fromRecord(const SDDI::CStitchCounterData& data);
    void toRecord(SDDI::CStitchCounterData& data) const;
    // References above the maintenance count come down to it; the lubrication reference is
    // at least the maintenance reference.
    void capReferences();

private:
    CRecord m_records[modeCount];
    std::atomic<CRecord*> m_current{nullptr};
    std::atomic<std::int32_t> m_powerOnMinutes{0};
    std::atomic<std::int32_t> m_lubricationReference{0};
    std::atomic<std::int32_t> m_maintenanceReference{0};
};

}  // namespace MAC

// The single speed calculations that the configured filter sets are built of. Each one is a
// stored object whose class name is its type name; all attributes are mandatory.
//
//   class                          filter name  attributes               does
//   CKMTCalculateRPM               "RPM"        -                        rpm from the movement
//   CKMTRPMAverage                 "AVG-<Size>" Size                     mean of the last Size
//   CKMTRPMMedian                  "RPMMedian"  Size                     median of the last Size
//   CKMTRPMFIR                     "FIR"        Coeffs                   weighted sum, newest first
//   CKMTSpeedHysteresisPercentage  "Hyst"       Percentage               holds a speed in a band
//   CKMTSpeedBoostFirstStitch      "Boost"      BoostRPM, BoostSpeed...  raises a first stitch
//   CKMTSingleShot                 "Shot"       ShotRPM, RPMSwitch...    one stitch per length
//   CKMTDetectFabricMoved          class name   NrOfSamples, MinDist...  sets fabricMoved
//
// A distance is the Euclidean length of the counts times the resolutions, in double
// precision; speeds that come out of double arithmetic are truncated towards zero and held to
// 32 bits. A history (newest first) gets its length at reset and holds at most kMaxHistory
// entries (a longer one from the configuration is cut, with an Error trace); a filter whose
// history is empty leaves the record as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/ASL/SpeedFilters/IKMTSpeedCalculation.h"

#define QEL_SPEED_CALCULATION(Class)           \
public:                                        \
    static constexpr const char* kTypeName = #Class; \
    const char* getName() const override { return kTypeName; }

namespace ASL {

namespace speed {
constexpr std::uint32_t kMaxHistory = 1000;
// sqrt((x rx)^2 + (y ry)^2).
double distance(std::int64_t x, std::int64_t y, float resolutionX, float resolutionY);
// Truncated towards zero, held to 32 bits; not a number gives 0.
std::int32_t toInt32(double value);
}  // namespace speed

class CKMTCalculateRPM : public IKMTSpeedCalculation {
    QEL_SPEED_CALCULATION(CKMTCalculateRPM)
    void serialize(SERI::ISerContext&) override {}
    std::string getFilterName() const override { return "RPM"; }
    void calculate(CSpeedCalculationData& data) override;
    void reset(float resolutionX, float resolutionY) override;

private:
    float m_resolutionX = 0.0F;
    float m_resolutionY = 0.0F;
};

// The history of a smoothing filter: a ring whose newest entry is at m_newest.
class CKMTHistoryFilter : public IKMTSpeedCalculation {
public:
    void reset(float, float) override
    {
        m_history.assign(historyLength(), 0);
        m_newest = 0;
    }

protected:
    virtual std::size_t historyLength() const = 0;
    // Moves the history on with the newest speed; false when it is empty.
    bool push(std::int32_t rpm);
    // The entry age places before the newest (0: the newest).
    std::int32_t at(std::size_t age) const { return m_history[(m_newest + age) % m_history.size()]; }
    // The configured length, cut to kMaxHistory.
    static void limit(std::uint32_t& size, const char* className);

    std::vector<std::int32_t> m_history;
    std::size_t m_newest = 0;
};

class CKMTRPMAverage : public CKMTHistoryFilter {
    QEL_SPEED_CALCULATION(CKMTRPMAverage)
    void serialize(SERI::ISerContext& context) override;
    std::string getFilterName() const override { return m_filterName; }
    void calculate(CSpeedCalculationData& data) override;

protected:
    std::size_t historyLength() const override { return m_size; }

private:
    std::uint32_t m_size = 0;
    std::string m_filterName;
};

class CKMTRPMMedian : public CKMTHistoryFilter {
    QEL_SPEED_CALCULATION(CKMTRPMMedian)
    void serialize(SERI::ISerContext& context) override;
    std::string getFilterName() const override { return "RPMMedian"; }
    void calculate(CSpeedCalculationData& data) override;
    void reset(float resolutionX, float resolutionY) override;

protected:
    std::size_t historyLength() const override { return m_size; }

private:
    std::uint32_t m_size = 0;
    std::vector<std::int32_t> m_sorted;
};

class CKMTRPMFIR : public CKMTHistoryFilter {
    QEL_SPEED_CALCULATION(CKMTRPMFIR)
    void serialize(SERI::ISerContext& context) override;
    std::string getFilterName() const override { return "FIR"; }
    void calculate(CSpeedCalculationData& data) override;

protected:
    std::size_t historyLength() const override { return m_coeffs.size(); }

private:
    std::vector<double> m_coeffs;
};

class CKMTSpeedHysteresisPercentage : public IKMTSpeedCalculation {
    QEL_SPEED_CALCULATION(CKMTSpeedHysteresisPercentage)
    void serialize(SERI::ISerContext& context) override;
    std::string getFilterName() const override { return "Hyst"; }
    void calculate(CSpeedCalculationData& data) override;
    void reset(float, float) override { m_held = 0; }

private:
    std::int32_t m_percentage = 0;
    std::int32_t m_held = 0;
};

// Raises the first stitch after a standstill to BoostRPM at least: phase 0 watches for a
// speed below minRpm, phase 1 (armed) boosts once the nested calculation answers minRpm or
// more, phase 2 keeps boosting that stitch.
class CKMTSpeedBoostFirstStitch : public IKMTSpeedCalculation {
    QEL_SPEED_CALCULATION(CKMTSpeedBoostFirstStitch)
    ~CKMTSpeedBoostFirstStitch() override;
    void serialize(SERI::ISerContext& context) override;
    std::string getFilterName() const override { return "Boost"; }
    void calculate(CSpeedCalculationData& data) override;
    void reset(float resolutionX, float resolutionY) override;

private:
    std::int32_t m_boostRpm = 100;
    IKMTSpeedCalculation* m_boostCalculation = nullptr;
    std::int32_t m_phase = 0;
    std::int32_t m_boostStitch = 0;
};

// Below RPMSwitchToContinuousSpeed: 0 until the summed movement reaches the stitch length,
// then ShotRPM once with singleShot set.
class CKMTSingleShot : public IKMTSpeedCalculation {
    QEL_SPEED_CALCULATION(CKMTSingleShot)
    void serialize(SERI::ISerContext& context) override;
    std::string getFilterName() const override { return "Shot"; }
    void calculate(CSpeedCalculationData& data) override;
    void reset(float resolutionX, float resolutionY) override;

private:
    std::int32_t m_shotRpm = 100;
    std::int32_t m_switchRpm = 500;
    std::int64_t m_sumX = 0;
    std::int64_t m_sumY = 0;
    float m_resolutionX = 0.0F;
    float m_resolutionY = 0.0F;
};

// Decides every NrOfSamples samples whether the summed movement exceeds MinDistanceMM and
// reports the last decision (moved after reset) in fabricMoved.
class CKMTDetectFabricMoved : public IKMTSpeedCalculation {
    QEL_SPEED_CALCULATION(CKMTDetectFabricMoved)
    void serialize(SERI::ISerContext& context) override;
    void calculate(CSpeedCalculationData& data) override;
    void reset(float resolutionX, float resolutionY) override;

private:
    std::int32_t m_samples = 0;
    std::int32_t m_minDistanceMm = 0;
    std::int64_t m_sumX = 0;
    std::int64_t m_sumY = 0;
    float m_resolutionX = 0.0F;
    float m_resolutionY = 0.0F;
    bool m_moved = true;
    std::int32_t m_countdown = 0;
};

}  // namespace ASL

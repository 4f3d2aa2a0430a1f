// The speed calculations of stitch-regulated sewing: each sensor sample becomes one
// CSpeedCalculationData record, which a calculation rewrites in place (mostly its rpm). A
// calculation is configuration data, created by class name through CSpeedFiltersFactory, and
// may nest others, so a configuration builds a chain of small filters. reset precedes the
// first calculate: it hands over the sensor resolutions (mm per count) and clears histories.
// A calculation keeps state, so each sensor needs its own (CKMTFilterSet::clone).
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/IComplexType.h"

namespace ASL {

class IKMTSpeedCalculation;

struct CSpeedCalculationData {
    std::int32_t measuredRpm = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    // The calculation that decided the speed; not owned.
    IKMTSpeedCalculation* calculation = nullptr;
    bool fabricMoved = false;
    bool singleShot = false;
    std::int32_t minRpm = 0;
    std::int32_t needlePosition = 0;
    std::int32_t rpm = 0;
    std::int32_t previousRpm = 0;
    std::int32_t stitchCount = 0;
    std::int32_t stitchLengthUm = 0;
};

class IKMTSpeedCalculation : public SERI::IComplexType {
public:
    virtual void calculate(CSpeedCalculationData& data) = 0;
    // The short text of the stitch-regulation log; the class name unless a filter says more.
    virtual std::string getFilterName() const { return getName(); }
    virtual void reset(float resolutionX, float resolutionY) = 0;

    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
};

// Told when the needle enters (inWindow) or leaves its upper window.
class IPositionNotificationCB {
public:
    virtual ~IPositionNotificationCB() = default;
    virtual void onPositionChanged(std::uint16_t index, bool inWindow) = 0;
};

}  // namespace ASL

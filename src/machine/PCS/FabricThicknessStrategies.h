// The three fabric-thickness strategies:
//   "Floating"    steady = the down-window distance; calculated = that distance at speed 10
//                 or less (or with the speed flag), the mean with each up-window distance
//   "Regulation"  steady = calculated = the down-window distance; in the up window the steady
//                 thickness plus the part of the rise beyond the expected rise and tolerance
//   "Constant"    steady = the down-window distance; calculated always 0
#pragma once

#include "machine/PCS/CBaseFabricThickness.h"
#include "machine/PCS/TPCSVariant.h"

namespace PCS {

namespace FabricThickness {

// Gives the variants typed access to their configuration, which is not owned and has to outlive
// the strategy. The base class depends on Config, so the variants need this-> to reach inherited
// members such as steady.
template <class Config>
class TImpl : public CBaseFabricThickness::CBaseStrategy {
public:
    explicit TImpl(Config* config) : m_config(config) {}

protected:
    Config* m_config;
};

template <class Config>
class CFloating final : public TImpl<Config> {
public:
    using TImpl<Config>::TImpl;
    void onDownWindow(std::int32_t speed, float distance, bool speedFlag) override
    {
        this->steady = distance;
        // At a higher speed without the flag the old calculated value stays, and the up window
        // goes on averaging from it.
        if (speed <= 10 || speedFlag) this->calculated = distance;
    }
    void onUpWindow(std::int32_t, float distance, const CBaseFabricThickness::CFabElastCurrentMsrm&) override
    {
        // Halving each time gives recent distances the most weight: from 2.0, two readings of 3.0
        // give 2.5 and then 2.75.
        this->calculated = (this->calculated + distance) / 2.0F;
    }
};

template <class Config>
class CRegulation final : public TImpl<Config> {
public:
    using TImpl<Config>::TImpl;
    void onDownWindow(std::int32_t, float distance, bool) override
    {
        this->steady = distance;
        this->calculated = distance;
    }
    void onUpWindow(std::int32_t, float distance, const CBaseFabricThickness::CFabElastCurrentMsrm& measurement) override
    {
        const float tolerance = measurement.getRiseTolerance();
        // With steady 2.0, expected rise 0.5, tolerance 0.1 and distance 2.8, the deviation is
        // 0.3, the excess 0.2 and the calculated thickness 2.2.
        const float deviation = (distance - measurement.getExpectedRise()) - this->steady;
        float excess = 0.0F;
        // Taking the tolerance off makes the excess grow from 0 at the edge instead of jumping
        // there.
        if (deviation > tolerance) excess = deviation - tolerance;
        else if (deviation < -tolerance) excess = deviation + tolerance;
        // Starts from the steady thickness, so repeated up windows do not add up.
        this->calculated = this->steady + excess;
    }
};

template <class Config>
class CConstant final : public TImpl<Config> {
public:
    using TImpl<Config>::TImpl;
    void onDownWindow(std::int32_t, float distance, bool) override
    {
        this->calculated = 0.0F;
        // Still recorded although calculated stays 0, because the pressure setting looks up its
        // correction by the steady thickness.
        this->steady = distance;
    }
    void onUpWindow(std::int32_t, float, const CBaseFabricThickness::CFabElastCurrentMsrm&) override { this->calculated = 0.0F; }
};

// Passed to TPCSVariant as a type, so the strings are static and no object is needed.
struct CFloatingNames {
    static constexpr const char* type = "PCS_CPCSFabricThicknessStratFloating";
    static constexpr const char* strategy = "Floating";
};
struct CConstantNames {
    static constexpr const char* type = "PCS_CPCSFabricThicknessStratConstant";
    static constexpr const char* strategy = "Constant";
};
struct CRegulationNames {
    static constexpr const char* type = "PCS_CPCSFabricThicknessStratRegulation";
    static constexpr const char* strategy = "Regulation";
};

}  // namespace FabricThickness

// Joins the base stage, the names, the extra settings and the strategy template; CNoFields fills
// the settings place because this variant has none of its own.
class CPCSFabricThicknessStratFloating final
    : public TPCSVariant<CBaseFabricThickness, FabricThickness::CFloatingNames, CNoFields, FabricThickness::CFloating> {
public:
    static void registerStrategy();
};

class CPCSFabricThicknessStratConstant final
    : public TPCSVariant<CBaseFabricThickness, FabricThickness::CConstantNames, CNoFields, FabricThickness::CConstant> {
public:
    static void registerStrategy();
};

class CPCSFabricThicknessStratRegulation final
    : public TPCSVariant<CBaseFabricThickness, FabricThickness::CRegulationNames, CNoFields, FabricThickness::CRegulation> {
public:
    static void registerStrategy();
};

}  // namespace PCS

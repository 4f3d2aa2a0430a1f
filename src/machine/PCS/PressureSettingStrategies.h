// The three pressure-setting strategies:
//   "Floating"    the spring's minimum force plus "AdditionalPressureOffset" encoder steps of
//                 compression, whatever the nominal pressure; no limit
//   "Constant"    the nominal pressure, at most "PressureMax"
//   "Regulation"  the nominal pressure, at least the spring's minimum force and at most
//                 "PressureMax" ("SpeedCorrFactor" and "SpeedCorrMinSpeedr" are only stored)
#pragma once

#include "machine/PCS/CBasePressureSetting.h"
#include "machine/PCS/TPCSVariant.h"

namespace PCS {

namespace PressureSetting {

struct CFloatingFields {
    void serializeFields(SERI::ISerContext& context);
    float additionalPressureOffset = 2.0F;
};

struct CRegulationFields {
    void serializeFields(SERI::ISerContext& context);
    float speedCorrFactor = 0.006F;
    float speedCorrMinSpeedr = 500.0F;
};

// Keeps two views of one configuration: the base part for config() and the full type for the
// variant's own fields. Neither is owned, so the configuration has to outlive the strategy.
template <class Config>
class TImpl : public CBasePressureSetting::CBaseStrategy {
public:
    explicit TImpl(Config* config) : CBaseStrategy(&config->base()), m_config(config) {}

protected:
    Config* m_config;
};

template <class Config>
class CFloating final : public TImpl<Config> {
public:
    using TImpl<Config>::TImpl;
    // Replaces the base version, which copies the nominal pressure. With a minimum force of 5 N, a
    // resolution of 0.125, a spring rate of 8 and an offset of 2, the result is 5 + 2 = 7 N,
    // stored as 7000 mN. The thickness correction and the smoothing still apply afterwards.
    void computeNominal() override
    {
        const CSharedGeneralConfig& shared = this->config().shared();
        const float newtons = shared.getSpringMinPressure() +
                              shared.getResolutionPosEncoder() * shared.getSpringRate() * this->m_config->additionalPressureOffset;
        this->pressure = static_cast<std::int32_t>(newtons * 1000.0F);
    }
};

template <class Config>
class CConstant final : public TImpl<Config> {
public:
    using TImpl<Config>::TImpl;
    // Runs after the thickness correction: 21900 plus a correction of 300 makes 22200, cut to the
    // default maximum of 22000. Nothing raises a low pressure here, not even to pressureMin.
    void limit() override
    {
        if (this->pressure > this->config().pressureMax) this->pressure = this->config().pressureMax;
    }
};

template <class Config>
class CRegulation final : public TImpl<Config> {
public:
    using TImpl<Config>::TImpl;
    void limit() override
    {
        // The spring model gives newtons, while the pressures here are in mN.
        const auto springMinimum = static_cast<std::int32_t>(this->config().shared().getSpringMinPressure() * 1000.0F);
        if (this->pressure < springMinimum) this->pressure = springMinimum;
        // Checked last, so the maximum wins if the spring minimum lies above it: with 6000 and a
        // maximum of 5800, the result is 5800.
        if (this->pressure > this->config().pressureMax) this->pressure = this->config().pressureMax;
    }
};

struct CFloatingNames {
    static constexpr const char* type = "PCS_CPCSPressureSettingStratFloating";
    static constexpr const char* strategy = "Floating";
};
struct CConstantNames {
    static constexpr const char* type = "PCS_CPCSPressureSettingStratConstant";
    static constexpr const char* strategy = "Constant";
};
struct CRegulationNames {
    static constexpr const char* type = "PCS_CPCSPressureSettingStratRegulation";
    static constexpr const char* strategy = "Regulation";
};

}  // namespace PressureSetting

class CPCSPressureSettingStratFloating final
    : public TPCSVariant<CBasePressureSetting, PressureSetting::CFloatingNames, PressureSetting::CFloatingFields,
                         PressureSetting::CFloating> {
public:
    static void registerStrategy();
};

// Takes no settings of its own; its upper limit comes from the base configuration.
class CPCSPressureSettingStratConstant final
    : public TPCSVariant<CBasePressureSetting, PressureSetting::CConstantNames, CNoFields, PressureSetting::CConstant> {
public:
    static void registerStrategy();
};

class CPCSPressureSettingStratRegulation final
    : public TPCSVariant<CBasePressureSetting, PressureSetting::CRegulationNames, PressureSetting::CRegulationFields,
                         PressureSetting::CRegulation> {
public:
    static void registerStrategy();
};

}  // namespace PCS

// The three pressure-controller strategies:
//   "Floating"    a PID controller, output limited to ±"DefActuatorLimit", with an output
//                 dead zone; the integral is cleared outside the anti-windup level
//   "Regulation"  the same, and the integral is also cleared inside its dead band of 0.099 mm
//   "Constant"    a proportional controller with an output dead zone
#pragma once

#include "machine/PCS/CBasePressureController.h"
#include "machine/PCS/TPCSVariant.h"

namespace PCS {

namespace PressureController {

struct CPidFields {
    void serializeFields(SERI::ISerContext& context);
    float dValue;
    float iValue;
    float pValue;
    float antiWindUpLevel = 0.99F;
    float deadZone;
};

struct CFloatingFields : CPidFields {
    CFloatingFields() : CPidFields{0.022F, 0.011F, 0.77F, 0.99F, 0.099F} {}
};

struct CRegulationFields : CPidFields {
    CRegulationFields() : CPidFields{0.033F, 0.044F, 0.66F, 0.99F, 0.03F} {}
    float integralDeadBand = 0.099F;
};

struct CConstantFields {
    void serializeFields(SERI::ISerContext& context);
    float pValue = 0.1F;
    float deadZone = 0.099F;
};

// The output dead zone: 0 strictly inside ±zone.
inline float outsideDeadZone(float output, float zone)
{
    // An output outside the zone passes whole, not reduced by it: with a zone of 0.099, 0.05
    // becomes 0 and 0.2 stays 0.2.
    return -zone < output && output < zone ? 0.0F : output;
}

template <class Config, bool withIntegralDeadBand>
class TPid : public CBasePressureController::CBaseStrategy {
public:
    // Marks that no earlier deviation exists, so real deviations have to stay below it.
    static constexpr float kNoDeviation = 10000.0F;

    explicit TPid(Config* config) : m_config(config) {}

    // Works on state kept between calls, so each call needs the time since the one before. With
    // the "Floating" defaults after a reset, e = 0.5 and 10000 µs give 0.385 + 0.000055 =
    // 0.385055. A following e = 0.4 after the same time gives 0.308 + 0.000099 - 0.22 = 0.088099,
    // which the dead zone turns into 0.
    float control(float e, std::int32_t elapsedUs) override
    {
        const Config& c = *m_config;
        const float dt = static_cast<float>(elapsedUs) * 0.000001F;
        bool accumulate = -c.antiWindUpLevel < e && e < c.antiWindUpLevel;
        // The compile-time test keeps this line out of the "Floating" variant, whose settings have
        // no integralDeadBand.
        if constexpr (withIntegralDeadBand) accumulate = accumulate && (e > c.integralDeadBand || e < -c.integralDeadBand);
        integral = accumulate ? integral + c.iValue * dt * e : 0.0F;
        // Left out on the first call after a reset, and at zero elapsed time, where dt would be a
        // zero divisor.
        const float derivative = lastDeviation < kNoDeviation && elapsedUs > 0 ? (e - lastDeviation) * (c.dValue / dt) : 0.0F;
        lastDeviation = e;
        float u = e * c.pValue + integral + derivative;
        const float limit = c.base().defActuatorLimit;
        if (u > limit) u = limit;
        if (u < -limit) u = -limit;
        // Limit and dead zone shape only the output; integral and lastDeviation are not clipped
        // with it.
        return outsideDeadZone(u, c.deadZone);
    }
    void reset() override
    {
        integral = 0.0F;
        // Without this the next derivative would be taken against a deviation from before the
        // reset.
        lastDeviation = kNoDeviation;
    }

    float integral = 0.0F;
    float lastDeviation = kNoDeviation;

private:
    Config* m_config;
};

// The aliases reduce TPid to one type parameter, the shape TPCSVariant is given for its strategy
// template.
template <class Config>
using CFloating = TPid<Config, false>;
template <class Config>
using CRegulation = TPid<Config, true>;

// Keeps no state, so it needs no reset and ignores the time. With the defaults, e = 2.0 gives 0.2,
// while e = 0.5 gives 0.05, which becomes 0.
template <class Config>
class CConstant final : public CBasePressureController::CBaseStrategy {
public:
    explicit CConstant(Config* config) : m_config(config) {}
    float control(float e, std::int32_t) override { return outsideDeadZone(e * m_config->pValue, m_config->deadZone); }

private:
    Config* m_config;
};

struct CFloatingNames {
    static constexpr const char* type = "PCS_CPCSPressureControllerStratFloating";
    static constexpr const char* strategy = "Floating";
};
struct CConstantNames {
    static constexpr const char* type = "PCS_CPCSPressureControllerStratConstant";
    static constexpr const char* strategy = "Constant";
};
struct CRegulationNames {
    static constexpr const char* type = "PCS_CPCSPressureControllerStratRegulation";
    static constexpr const char* strategy = "Regulation";
};

}  // namespace PressureController

class CPCSPressureControllerStratFloating final
    : public TPCSVariant<CBasePressureController, PressureController::CFloatingNames, PressureController::CFloatingFields,
                         PressureController::CFloating> {
public:
    static void registerStrategy();
};

class CPCSPressureControllerStratConstant final
    : public TPCSVariant<CBasePressureController, PressureController::CConstantNames, PressureController::CConstantFields,
                         PressureController::CConstant> {
public:
    static void registerStrategy();
};

class CPCSPressureControllerStratRegulation final
    : public TPCSVariant<CBasePressureController, PressureController::CRegulationNames,
                         PressureController::CRegulationFields, PressureController::CRegulation> {
public:
    static void registerStrategy();
};

}  // namespace PCS

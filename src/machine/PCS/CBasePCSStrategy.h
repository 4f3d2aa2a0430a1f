// The common parts of the pressure-control strategies: CBasePCSConfig, the base of every
// stored configuration object of the package (object id 1, no attributes);
// CSharedGeneralConfig, the configuration every strategy holds (trace period, encoder
// resolution, feed-dog lift and the spring model, whose two figures the parameters
// QEL_PFP_SPRING_MIN_PRESSURE and QEL_PFP_SPRING_RATE override); and CBasePCSStrategy, which
// keeps a strategy's step timer and trace decimator and its shared configuration.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OSSI/IOSServiceMGR.h"
#include "serialisation/SERI/IComplexType.h"

namespace PCS {

class CBasePCSConfig : public SERI::IComplexType {
public:
    const char* getName() const override { return "CBasePCSConfig"; }
    void serialize(SERI::ISerContext&) override {}
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

private:
    std::uint16_t m_objectId = 1;
};

class CSharedGeneralConfig : public CBasePCSConfig {
public:
    static constexpr std::int32_t kSpringMinPressureId = 332;
    static constexpr std::int32_t kSpringRateId = 331;

    const char* getName() const override { return "PCS_CSharedGeneralConfig"; }
    void serialize(SERI::ISerContext& context) override;

    // The spring's force at no compression in N: the parameter's value (mN) when it holds
    // one, else "SpringF0"; read afresh on every call.
    float getSpringMinPressure() const;
    // The spring rate in N/mm: the parameter's value when it holds one, else "SpringRate".
    float getSpringRate() const;

    float getFeedDogHub() const { return m_feedDogHub; }
    float getResolutionPosEncoder() const { return m_resolutionPosEncoder; }
    std::int32_t getTrace() const { return m_trace; }

private:
    struct CSpring {
        std::int32_t f0 = 3000;
        float rate = 0.635F;
    };

    float m_feedDogHub = 1.05F;
    float m_resolutionPosEncoder = 0.16F;
    std::int32_t m_trace = 0;
    CSpring m_spring;
};

class CBasePCSStrategy : public CBasePCSConfig {
public:
    CBasePCSStrategy();
    ~CBasePCSStrategy() override;

    const char* getName() const override { return "CBasePCSStrategy"; }
    virtual const char* getStrategyName() const { return "-"; }
    // The trace of one step.
    virtual void traceStep() = 0;

    CSharedGeneralConfig& getSharedConfig() const { return *m_shared; }
    std::int32_t getTracePeriod() const { return m_tracePeriod; }

protected:
    // The step timer: the µs since the previous stamp (0 without one); the stamp is kept.
    std::int32_t takeElapsedUs(OSSI::TimeStamp stamp);
    void clearStepTimer() { m_previousStamp = 0; }
    // The trace decimator, asked once per step: true for the step to trace.
    bool isTraceStep();
    void restartTraceCountdown() { m_traceCountdown = 0; }
    // After the configuration was read: the period from "Trace", the countdown at 0.
    void onConfigurationRead();
    // Loads this object from the stored object of its type name.
    bool loadSelf();

private:
    std::int32_t m_elapsedUs = 0;
    OSSI::TimeStamp m_previousStamp = 0;
    std::int32_t m_traceCountdown = 0;
    std::int32_t m_tracePeriod = 0;
    std::unique_ptr<CSharedGeneralConfig> m_shared;
};

}  // namespace PCS

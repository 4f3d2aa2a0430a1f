// The last stage of a pressure-control step: the pressure-controller strategies. From the
// actuator position, the fabric thickness and the spring model the common part computes the
// force the foot exerts now, compares it with the required pressure (raised to a
// thickness-dependent minimum), turns the deviation into a distance through the spring rate
// and lets the variant's controller turn that into a correction of the actuator position. It
// acts only while the actuator holds still and the drive stands or is inside "FFY_Enable".
#pragma once

#include <cstdint>
#include <memory>

#include "framework/TCSI/CObservableValue.h"
#include "interfaces/PCSI/IPCS.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "machine/PCS/CBasePCSStrategy.h"

namespace PCS {

class CBasePressureController : public PCSI::IPCSPressureController, public CBasePCSStrategy {
public:
    static constexpr const char* kWindowName = "FFY_Enable";

    class CBaseConfig : public CBasePCSConfig {
    public:
        explicit CBaseConfig(CSharedGeneralConfig* shared) : m_shared(shared) {}
        const char* getName() const override { return "PCS_CBasePressureController_CBaseConfig"; }
        void serialize(SERI::ISerContext& context) override;
        CSharedGeneralConfig& shared() const { return *m_shared; }

        float controlFactor = 1.0F;
        float defActuatorLimit = 2.99F;
        float minPressureFactor = 0.6F;
        float minPressureOffset = 5.0F;

    private:
        CSharedGeneralConfig* m_shared;
    };

    // The variant's controller: a deviation distance (mm) and the elapsed time (µs) give a
    // correction (mm).
    class CBaseStrategy {
    public:
        virtual ~CBaseStrategy() = default;
        virtual float control(float deviation, std::int32_t elapsedUs) = 0;
        virtual void reset() {}
    };

    // Follows the window "FFY_Enable" of the main drive.
    class CWindowObserver : public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
    public:
        CWindowObserver() { registerWindow(kWindowName, 0); }
        ~CWindowObserver() override { unregisterWindow(""); }
        void receive(const UMSI::CMsgUMSPositionWindowReached& report) override { m_inWindow = report.getInWindow(); }
        bool isInWindow() const { return m_inWindow; }

    private:
        bool m_inWindow = false;
    };

    CBasePressureController();
    ~CBasePressureController() override;

    const char* getName() const override { return "CBasePressureController"; }
    void serialize(SERI::ISerContext& context) override;
    void traceStep() override;

    void initialize(SYMI::CConfirmationTokenPtr token) override;
    bool loadConfiguration() override;
    void start() override;
    bool calculate(const PCSI::CPressureControllerInput& input, PCSI::CPressureControllerResult& result) override;

    // F0 + k × (compression offset + thickness), in N.
    float getPressureOnFabric(float thickness, float compressionOffset) const;

    CBaseConfig& getBaseConfig() const { return *m_baseConfig; }
    float getDeviationDistance() const { return m_deviationDistance; }
    float getDeviationPressure() const { return m_deviationPressure; }
    float getDistanceCorrection() const { return m_distanceCorrection; }
    float getPressureOnFabricValue() const { return m_pressureOnFabric; }
    float getRequiredPressure() const { return m_requiredPressure; }

protected:
    void setStrategy(CBaseStrategy* strategy, CBasePCSConfig* config)
    {
        m_strategy = strategy;
        m_strategyConfig = config;
    }

private:
    struct CObservables;

    // Without a window observer (before initialisation) the drive must stand.
    bool mayAct() const;
    std::int32_t m_elapsedUs = 0;
    float m_deviationDistance = 0.0F;
    float m_deviationPressure = 0.0F;
    float m_distanceCorrection = 0.0F;
    float m_pressureOnFabric = 0.0F;
    float m_requiredPressure = 0.0F;
    std::unique_ptr<CBaseConfig> m_baseConfig;
    std::unique_ptr<CWindowObserver> m_windowObserver;
    CBaseStrategy* m_strategy = nullptr;
    CBasePCSConfig* m_strategyConfig = nullptr;
    std::unique_ptr<CObservables> m_observables;
};

}  // namespace PCS

// The first stage of a pressure-control step: the fabric-thickness strategies. The common part
// sorts each sample by the shaft angle into the feed dog's down window (the dog below the
// needle plate: the steady thickness) or its up window (the dog lifts the fabric by its
// stroke), measures the fabric's elasticity from pairs of a down and an up sample, and fills
// the thickness result; the variant's implementation computes the two thicknesses.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "interfaces/PCSI/IPCS.h"
#include "machine/PCS/CBasePCSStrategy.h"

namespace PCS {

class CBaseFabricThickness : public CBasePCSStrategy, public PCSI::IPCSFabricThickness {
public:
    class CBaseConfig : public CBasePCSConfig {
    public:
        explicit CBaseConfig(CSharedGeneralConfig* shared) : m_shared(shared) {}
        const char* getName() const override { return "PCS_CBaseFabricThickness_CBaseConfig"; }
        void serialize(SERI::ISerContext& context) override;

        std::int32_t elastAverageCount = 5;
        std::int32_t elastAverageCountMinimal = 5;
        float defaultElasticity = 0.0F;
        float feeddogAngleDownBegin = 275.0F;
        float feeddogAngleDownEnd = 90.0F;
        float feeddogAngleUpBegin = 140.0F;
        float feeddogAngleUpEnd = 220.0F;
        float feedogTimeDownUnsteady = 15.0F;
        float feedoTimegUpUnsteady = 6.0F;

        CSharedGeneralConfig& shared() const { return *m_shared; }

    private:
        CSharedGeneralConfig* m_shared;
    };

    // Decides in which window of the feed dog a sample lies.
    class CFeedDogWindow {
    public:
        explicit CFeedDogWindow(const CBaseConfig* config) : m_config(config) {}
        void updateWindowEnds();
        bool check(std::int32_t speed, float angle, bool speedFlag);
        bool isInWindow() const { return m_inWindow; }
        bool isInUpWindow() const { return m_inUpWindow; }
        // The shaft angle where the down and the up window begin at that speed.
        float downBegin(std::int32_t speed) const;
        float upBegin(std::int32_t speed) const;

    private:
        static bool isWithin(float angle, float begin, float end);

        float m_downEnd = 0.0F;
        float m_upEnd = 0.0F;
        bool m_inWindow = false;
        bool m_inUpWindow = false;
        const CBaseConfig* m_config;
    };

    struct CElasticitySample {
        float down;
        float up;
        float rise;
    };

    // The fabric's elasticity from the rises of down/up sample pairs.
    class CFabElastCurrentMsrm {
    public:
        explicit CFabElastCurrentMsrm(const CBaseConfig* config) : m_config(config) {}
        void reset();
        // True when the sample completed a pair whose rise was accepted.
        bool addSample(float distance, bool inUpWindow);
        void update();
        float getExpectedRise() const;
        float getRiseTolerance() const;
        float getElasticity() const { return m_elasticity; }
        float getRelativeDeviation() const { return m_relativeDeviation; }
        std::size_t getSampleCount() const { return m_samples.size(); }

    private:
        float m_meanRise = 0.0F;
        float m_elasticity = 0.0F;
        float m_relativeDeviation = 0.0F;
        float m_upperBound = 99.9F;
        float m_lowerBound = 99.9F;
        bool m_downHeld = false;
        float m_downDistance = 0.0F;
        bool m_upHeld = false;
        float m_upDistance = 0.0F;
        std::list<CElasticitySample> m_samples;
        float m_standardDeviation = 0.0F;
        const CBaseConfig* m_config;
    };

    // The variant's computation of the thicknesses, which persist from step to step.
    class CBaseStrategy {
    public:
        virtual ~CBaseStrategy() = default;
        virtual void onDownWindow(std::int32_t speed, float distance, bool speedFlag) = 0;
        virtual void onUpWindow(std::int32_t speed, float distance, const CFabElastCurrentMsrm& measurement) = 0;

        float calculated = 0.0F;
        float steady = 0.0F;
        bool valid = false;
    };

    CBaseFabricThickness();
    ~CBaseFabricThickness() override;

    const char* getName() const override { return "CBaseFabricThickness"; }
    void serialize(SERI::ISerContext& context) override;
    void traceStep() override {}

    void initialize(SYMI::CConfirmationTokenPtr token) override;
    bool loadConfiguration() override;
    void start() override;
    bool calculate(const PCSI::CFabricThicknessInput& input, PCSI::CFabricThicknessResult& result) override;

    CBaseConfig& getBaseConfig() const { return *m_baseConfig; }
    const CFabElastCurrentMsrm& getMeasurement() const { return *m_measurement; }
    const CFeedDogWindow& getWindow() const { return *m_window; }

protected:
    // By the variant's constructor: its implementation and configuration (not owned here).
    void setStrategy(CBaseStrategy* strategy, CBasePCSConfig* config)
    {
        m_strategy = strategy;
        m_strategyConfig = config;
    }

private:
    void traceThickness(const PCSI::CFabricThicknessInput& input);

    std::unique_ptr<CBaseConfig> m_baseConfig;
    std::unique_ptr<CFabElastCurrentMsrm> m_measurement;
    std::unique_ptr<CFeedDogWindow> m_window;
    CBaseStrategy* m_strategy = nullptr;
    CBasePCSConfig* m_strategyConfig = nullptr;
};

}  // namespace PCS

// The second stage of a pressure-control step: the pressure-setting strategies. The variant
// sets a starting pressure from the nominal one, a correction interpolated in a table of
// thickness points is added, the variant limits the result, and the result is averaged over
// the last "SmoothingCount" steps. Pressures are in mN.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "interfaces/PCSI/IPCS.h"
#include "machine/PCS/CBasePCSStrategy.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace PCS {

class CBasePressureSetting : public CBasePCSStrategy, public PCSI::IPCSPressureSetting {
public:
    class CBaseConfig : public CBasePCSConfig {
    public:
        explicit CBaseConfig(CSharedGeneralConfig* shared) : m_shared(shared) {}
        const char* getName() const override { return "PCS_CBasePressureSetting_CBaseConfig"; }
        void serialize(SERI::ISerContext& context) override;
        CSharedGeneralConfig& shared() const { return *m_shared; }

        std::int32_t pressureMax = 22000;
        std::int32_t pressureMin = 5000;
        std::int32_t smoothingCount = 1;

    private:
        CSharedGeneralConfig* m_shared;
    };

    // The pressure correction over the fabric thickness, from a list of points.
    class CThicknessCorrection : public CBasePCSConfig, public SERI::IComplexTypeFactory {
    public:
        class CThicknToPressurePoint : public CBasePCSConfig {
        public:
            CThicknToPressurePoint() = default;
            CThicknToPressurePoint(float thickness, std::int32_t correction) : fabThickn(thickness), pressureCorr(correction) {}
            const char* getName() const override { return "PCS_CThickToPressurePoint"; }
            void serialize(SERI::ISerContext& context) override;

            float fabThickn = 0.0F;
            std::int32_t pressureCorr = 0;
        };

        ~CThicknessCorrection() override;
        const char* getName() const override { return "PCS_CThicknessCorrection"; }
        void serialize(SERI::ISerContext& context) override;
        SERI::IComplexType* create(const std::string& typeName) override;

        // Linear between neighbouring points, the end values beyond; 0 with fewer than two.
        std::int32_t getCorrection(float thickness) const;
        std::vector<CThicknToPressurePoint*>& points() { return m_points; }

    private:
        std::vector<CThicknToPressurePoint*> m_points;
    };

    // The variant's pressure arithmetic.
    class CBaseStrategy {
    public:
        explicit CBaseStrategy(const CBaseConfig* config) : m_config(config) {}
        virtual ~CBaseStrategy() = default;
        virtual void limit() {}
        virtual void onThickness(float, std::int32_t) {}
        virtual void addCorrection(std::int32_t correction) { pressure += correction; }
        virtual std::int32_t getPressure() const { return pressure; }
        virtual void resetPressure() { pressure = m_config->pressureMin; }
        virtual void computeNominal() { pressure = nominal; }
        virtual void setNominal(std::int32_t value) { nominal = value; }
        virtual void setPressure(std::int32_t value) { pressure = value; }

        std::int32_t nominal = 0;
        std::int32_t pressure = 0;

    protected:
        const CBaseConfig& config() const { return *m_config; }

    private:
        const CBaseConfig* m_config;
    };

    CBasePressureSetting();
    ~CBasePressureSetting() override;

    const char* getName() const override { return "CBasePressureSetting"; }
    void serialize(SERI::ISerContext& context) override;
    void traceStep() override;

    void initialize(SYMI::CConfirmationTokenPtr token) override;
    bool loadConfiguration() override;
    void start() override;
    bool calculate(const PCSI::CPressureSettingInput& input, PCSI::CPressureSettingResult& result) override;

    CBaseConfig& getBaseConfig() const { return *m_baseConfig; }
    CThicknessCorrection& getThicknessCorrection() const { return *m_correction; }

protected:
    void setStrategy(CBaseStrategy* strategy, CBasePCSConfig* config)
    {
        m_strategy = strategy;
        m_strategyConfig = config;
    }

private:
    std::unique_ptr<CBaseConfig> m_baseConfig;
    std::list<std::int32_t> m_history;
    std::unique_ptr<CThicknessCorrection> m_correction;
    CBaseStrategy* m_strategy = nullptr;
    CBasePCSConfig* m_strategyConfig = nullptr;
};

}  // namespace PCS

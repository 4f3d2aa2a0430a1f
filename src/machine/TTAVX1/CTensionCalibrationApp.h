// The stored configuration of the tension calibration ("TensionCalibration": the regulator as
// "Regulation", the points as "CalibrationPoints") and the application that switches the
// regulator with the service sub-mode "CalibrateThreadTension" (110): entering it activates the
// regulator, hands it the points and forwards every change request of
// QEL_THREAD_TENSION_MEASURED (the gauge's reading) to it; any other sub-mode ends a run under
// way as interrupted and deactivates it. Both live on the thread-tension thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "machine/TTAVX1/CCalibrationPoint.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "serialisation/SERI/IComplexType.h"

namespace OXF {
class OMThread;
}

namespace TTAVX1 {

class CRegulation;

class CConfiguration : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "TensionCalibration";

    // The regulator is made on the thread given.
    explicit CConfiguration(OXF::OMThread* thread);
    ~CConfiguration() override;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    // Through the persistence manager; false without one, without a stored object, or (with
    // an Error on "TTAVX1") when the regulator cannot run or there is no point or a point names
    // a parameter the catalogue does not hold.
    bool load();

    CRegulation* getRegulation() const { return m_regulation.get(); }
    CCalibrationPointCollection* getCalibrationPoints() { return &m_points; }

private:
    std::string checkContent();

    CCalibrationPointCollection m_points;
    std::unique_ptr<CRegulation> m_regulation;
};

class CTensionCalibrationApp : public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver,
                               public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    static constexpr std::int32_t kCalibrateThreadTension = 110;
    static constexpr std::int32_t kMeasuredTension = 633;  // QEL_THREAD_TENSION_MEASURED

    CTensionCalibrationApp(CRegulation* regulation, CCalibrationPointCollection* points);
    ~CTensionCalibrationApp() override;

    // The regulator's averaging filter (the start step).
    void prepare();

    void receive(const MACI::CMsgMACSystemModeChanged& mode) override;
    void receive(const PARI::CMsgPARChangeParameter& request) override;

    bool isRegulatorActive() const { return m_regulatorActive; }

private:
    void leave();

    bool m_regulatorActive = false;
    bool m_pointsSet = false;
    CCalibrationPointCollection* m_points;
    CRegulation* m_regulation;
};

}  // namespace TTAVX1

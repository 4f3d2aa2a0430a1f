// The thread-tension manager's holder of the tension calibration: the stored configuration
// "TensionCalibration" (with the regulator, made on the manager's thread) and the application
// that follows the calibration sub-mode.
#pragma once

#include <memory>

namespace OXF {
class OMThread;
}

namespace TTAVX1 {

class CConfiguration;
class CTensionCalibrationApp;

class CTensionCalibration {
public:
    explicit CTensionCalibration(OXF::OMThread* thread);
    ~CTensionCalibration();

    // Makes the configuration (with its regulator) and the application.
    void create();
    // False when there is no configuration or it could not be loaded.
    bool readConfiguration();
    // The regulator's averaging filter.
    void start();

    CConfiguration* getConfiguration() const { return m_configuration.get(); }
    CTensionCalibrationApp* getApplication() const { return m_application.get(); }

private:
    OXF::OMThread* m_thread;
    std::unique_ptr<CConfiguration> m_configuration;
    std::unique_ptr<CTensionCalibrationApp> m_application;
};

}  // namespace TTAVX1

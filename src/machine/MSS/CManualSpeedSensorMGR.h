// The subsystem manager of the manual speed sensor ("MSS", priority 13): it makes the sensor on
// its thread, has it make and wire its observers, read its configuration and initialise; at
// prepare-terminate it ends the input polling, and deletes the sensor at terminate.
#pragma once

#include <memory>

#include "system/SYMI/ISubSystemMGR.h"

namespace MSSKZ2 {

class CManualSpeedSensor;

class CManualSpeedSensorMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 13;

    CManualSpeedSensorMGR();
    ~CManualSpeedSensorMGR() override;

    // Once, by the program entry: stores the manager and registers it with the system manager.
    static void setInstance(CManualSpeedSensorMGR* manager);
    static CManualSpeedSensorMGR* getInstance();

    std::string getName() const override { return "MSS"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doStart() override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    CManualSpeedSensor* getSensor() const { return m_sensor.get(); }

private:
    std::unique_ptr<CManualSpeedSensor> m_sensor;
};

}  // namespace MSSKZ2

// Script commands that calibrate the drive's speed line, motor value = ((speed - 100) * factor
// + offset) / divisor (parameters 266, 265 and 267, in 32-bit integer arithmetic): record a
// point (CCmdUMSCalibrationGetSpeed: the variables Name_refspeed, Name_realspeed and Name_dac),
// fit factor and offset through two recorded points (CCmdUMSCalibrationCalculate), and step
// the 55 rpm motor value (CCmdUMSCalibration55rpm). A parameter without a value, a divisor of
// 0 and a missing point fail the command and change nothing.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

struct CalibrationParameters {
    static constexpr std::int32_t kCurrentSpeed = 158;
    static constexpr std::int32_t kOffset = 265;
    static constexpr std::int32_t kFactor = 266;
    static constexpr std::int32_t kDivisor = 267;
    static constexpr std::int32_t k55rpmValue = 290;
};

class CCmdUMSCalibrationGetSpeed : public CMDI::TCmd<CCmdUMSCalibrationGetSpeed> {
    QEL_COMMAND(CCmdUMSCalibrationGetSpeed);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;

private:
    std::string m_name;
    std::int32_t m_refSpeed = 0;
};

class CCmdUMSCalibrationCalculate : public CMDI::TCmd<CCmdUMSCalibrationCalculate>,
                                    public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_COMMAND(CCmdUMSCalibrationCalculate);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;

private:
    std::string m_name1;
    std::string m_name2;
};

class CCmdUMSCalibration55rpm : public CMDI::TCmd<CCmdUMSCalibration55rpm>,
                                public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_COMMAND(CCmdUMSCalibration55rpm);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Increment", m_increment); }
    void execute() override;

private:
    std::int32_t m_increment = 0;
};

}  // namespace UMSI

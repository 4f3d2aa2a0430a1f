// The window data of the system: limits and size of the encoder windows by name, for code that
// needs them without following the windows (UMSI::IWindowData).
#pragma once

#include "interfaces/UMSI/IWindowData.h"

namespace UMS {

class CWindowEncoderManager;

class CWindowData : public UMSI::IWindowData {
public:
    explicit CWindowData(CWindowEncoderManager* manager) : m_manager(manager) {}

    bool getWindowLimits(const std::string& windowName, std::int16_t& start, std::int16_t& stop) override;
    std::int16_t getWindowSize(const std::string& windowName) override;

private:
    CWindowEncoderManager* m_manager;
};

}  // namespace UMS

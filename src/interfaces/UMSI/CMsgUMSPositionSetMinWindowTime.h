// The request to the main drive to let the shaft spend at least "MinTimeUs" µs in the named
// window (0 removes the request); "UseBrake" lets the drive brake for it.
//
//     sender.send(std::uint32_t(2000), std::string("CCV_NeedleTop"));   // UseBrake true
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"

namespace UMSI {

class CMsgUMSPositionSetMinWindowTime : public MSGI::TMessage<CMsgUMSPositionSetMinWindowTime> {
    QEL_MESSAGE(CMsgUMSPositionSetMinWindowTime);

    CMsgUMSPositionSetMinWindowTime() = default;
    CMsgUMSPositionSetMinWindowTime(std::uint32_t minTimeUs, std::string windowName, bool useBrake = true)
        : m_windowName(std::move(windowName)), m_minTimeUs(minTimeUs), m_useBrake(useBrake)
    {
    }

    const std::string& getWindowName() const { return m_windowName; }
    std::uint32_t getMinTimeUs() const { return m_minTimeUs; }
    bool getUseBrake() const { return m_useBrake; }
    // "UseBrake" is left out while it is true.
    void serialize(SERI::ISerContext& context) override;

private:
    std::string m_windowName;
    std::uint32_t m_minTimeUs = 0;
    bool m_useBrake = true;
};

}  // namespace UMSI

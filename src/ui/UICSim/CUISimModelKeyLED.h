// The presentation model of a key LED in the simulator window: selected while the machine has
// the LED of its id lit, as the machine's LED messages report it. Messages about other LEDs are
// ignored. Built on the window thread, to which its receiver is bound.
#pragma once

#include <cstdint>

#include "interfaces/KICI/KeyMessages.h"
#include "ui/UIF/CUIFPresentationModel.h"

namespace UICSim {

class CUISimModelKeyLED : public UIF::CUIFPresentationModel, public KICI::CMsgKICActivateLED::CMsgKICActivateLEDReceiver {
public:
    explicit CUISimModelKeyLED(std::int32_t ledId) : m_ledId(ledId) {}
    ~CUISimModelKeyLED() override;

    bool isSelected() override { return m_ledOn; }
    void onActivateLED(const KICI::CMsgKICActivateLED& message);
    void receive(const KICI::CMsgKICActivateLED& message) override { onActivateLED(message); }

    std::int32_t getLEDId() const { return m_ledId; }

private:
    bool m_ledOn = false;
    std::int32_t m_ledId;
};

}  // namespace UICSim

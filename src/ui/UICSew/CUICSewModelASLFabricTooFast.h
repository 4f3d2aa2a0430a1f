// The fabric-moved-too-fast warning of the stitch regulator as one process-wide value model:
// 1 from each CMsgASLFabricMovedTooFast until 1.5 s after the last one, else 0 (range 0 to 1;
// setValue is ignored). Observers hear of each message and of the end of the warning.
//
// Made by the first getInstance on the window thread, where its message receiver and its timer
// are bound; it lives until its last reference goes, and a later getInstance makes a new one.
#pragma once

#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSew {

class CUICSewModelASLFabricTooFast : public UIF::CUIFValueModel,
                                     public ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastReceiver,
                                     public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kWarningMs = 1500;

    static CUICSewModelASLFabricTooFast* getInstance();
    // The instance when there is one, without making it.
    static CUICSewModelASLFabricTooFast* peekInstance();

    ~CUICSewModelASLFabricTooFast() override;

    float getValue() override { return m_warning ? 1.0f : 0.0f; }
    float getNumericValue() override { return getValue(); }
    float getMax() override { return 1.0f; }
    float getMin() override { return 0.0f; }
    void setValue(float) override {}
    bool isWarning() const { return m_warning; }

    void receive(const ASLI::CMsgASLFabricMovedTooFast& message) override;
    void receive(const MSGI::CMsgTimer& tick) override;

private:
    CUICSewModelASLFabricTooFast() = default;

    bool m_warning = false;
};

}  // namespace UICSew

// The machine controller's announcement that it is now in a system mode, the pair (run mode,
// sub-mode) of the system manager's tables. The class keeps the last pair sent, so any code
// can read the current mode at once; (9, 170), no mode, before the first message.
//
//     std::int32_t runMode = 0, subMode = 0;
//     MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"

namespace MACI {

class CMsgMACSystemModeChanged : public MSGI::TMessage<CMsgMACSystemModeChanged> {
    QEL_MESSAGE(CMsgMACSystemModeChanged);

    static constexpr std::int32_t kNoRunMode = 9;
    static constexpr std::int32_t kNoSubMode = 170;

    CMsgMACSystemModeChanged() = default;
    CMsgMACSystemModeChanged(std::int32_t runMode, std::int32_t subMode) : m_runMode(runMode), m_subMode(subMode) {}

    std::int32_t getRunMode() const { return m_runMode; }
    std::int32_t getSubMode() const { return m_subMode; }
    void serialize(SERI::ISerContext& context) override;

    // The mode's name ("Embroidery", "Service::<sub-mode>") as the text of the sent line.
    void writeTraceText(BTI::ITypedWriter& writer) override;
    // Keeps the pair as the current mode, then delivers as usual.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    // The pair of the last message delivered (under the channel's lock).
    static void getCurrentSystemMode(std::int32_t& runMode, std::int32_t& subMode);
    // Called with each new pair as it is kept (on the sender's thread, under the channel's lock,
    // so it only notes or traces); null for none. The program's console sets it.
    using CModeHook = void (*)(std::int32_t runMode, std::int32_t subMode);
    static void setModeHook(CModeHook hook);
    // For tests: back to (9, 170).
    static void resetCurrentSystemMode();

private:
    std::int32_t m_runMode = kNoRunMode;
    std::int32_t m_subMode = kNoSubMode;
};

}  // namespace MACI

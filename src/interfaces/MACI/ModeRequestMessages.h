// Requests to the machine controller: enter a mode, return to the previous one, lock and unlock
// mode changes, and its answer that a requested mode was not entered. The messages that carry a
// mode show its name in their sent trace.
#pragma once

#include <cstdint>

#include "interfaces/MACI/ModeTraceText.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace MACI {

// The base of a message class that carries a mode (RunMode, SubMode); (9, 170) gives none.
template <class Self>
class TModeMessage : public MSGI::TMessage<Self> {
public:
    TModeMessage() = default;
    TModeMessage(std::int32_t runMode, std::int32_t subMode) : m_runMode(runMode), m_subMode(subMode) {}

    std::int32_t getRunMode() const { return m_runMode; }
    std::int32_t getSubMode() const { return m_subMode; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "RunMode", m_runMode);
        SERI::stream(c, "SubMode", m_subMode);
    }
    void writeTraceText(BTI::ITypedWriter& writer) override { writeModeName(writer, m_runMode, m_subMode); }

private:
    std::int32_t m_runMode = 0;
    std::int32_t m_subMode = 0;
};

// Asks the machine controller to enter the mode.
class CMsgMACChangeSystemMode : public TModeMessage<CMsgMACChangeSystemMode> {
    QEL_MESSAGE(CMsgMACChangeSystemMode);
    using TModeMessage::TModeMessage;
};

// The machine controller did not enter the mode; (9, 170): a return to a previous mode was refused.
class CMsgMACRequestedSystemModeNotSet : public TModeMessage<CMsgMACRequestedSystemModeNotSet> {
    QEL_MESSAGE(CMsgMACRequestedSystemModeNotSet);
    using TModeMessage::TModeMessage;
};

// Asks for a return to the previous mode.
class CMsgMACChangeToPreviousSystemMode : public MSGI::TMessage<CMsgMACChangeToPreviousSystemMode> {
    QEL_MESSAGE(CMsgMACChangeToPreviousSystemMode);
};

// Unlocks once, then asks for a return to the previous mode.
class CMsgMACUnlockAndChangeToPreviousSystemMode : public MSGI::TMessage<CMsgMACUnlockAndChangeToPreviousSystemMode> {
    QEL_MESSAGE(CMsgMACUnlockAndChangeToPreviousSystemMode);
};

// Lock true locks mode changes, false unlocks; locks nest.
class CMsgMACLockSystemMode : public MSGI::TMessage<CMsgMACLockSystemMode> {
    QEL_MESSAGE(CMsgMACLockSystemMode);

    // Locks mode changes for its lifetime: sends Lock true when built and false when destroyed.
    class CLockSystemMode : public CMsgMACLockSystemModeSender {
    public:
        CLockSystemMode() { send(true); }
        ~CLockSystemMode() override { send(false); }
        CLockSystemMode(const CLockSystemMode&) = delete;
        CLockSystemMode& operator=(const CLockSystemMode&) = delete;
    };

    CMsgMACLockSystemMode() = default;
    explicit CMsgMACLockSystemMode(bool lock) : m_lock(lock) {}
    bool getLock() const { return m_lock; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Lock", m_lock); }

private:
    bool m_lock = false;
};

}  // namespace MACI

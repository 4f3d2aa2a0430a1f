// A machine controller for the mode-command tests, as its interface documents it: a lock
// count that refuses every change while above 0, the previous mode, and the answers
// CMsgMACSystemModeChanged and CMsgMACRequestedSystemModeNotSet. Build it on a worker thread;
// it answers on that thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"

namespace interface_testing {

class MachineControllerDouble : public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver,
                                public MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeReceiver,
                                public MACI::CMsgMACLockSystemMode::CMsgMACLockSystemModeReceiver,
                                public MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeReceiver {
public:
    using Mode = std::pair<std::int32_t, std::int32_t>;

    // Enters the mode at once (announces it).
    explicit MachineControllerDouble(Mode start) { enter(start); }

    void receive(const MACI::CMsgMACChangeSystemMode& message) override
    {
        ++requests;
        const Mode mode{message.getRunMode(), message.getSubMode()};
        if (locks > 0) {
            m_refused.send(mode.first, mode.second);
        } else if (refuseAs) {
            m_refused.send(refuseAs->first, refuseAs->second);
        } else {
            enter(mode);
        }
    }
    void receive(const MACI::CMsgMACChangeToPreviousSystemMode&) override { toPrevious(); }
    void receive(const MACI::CMsgMACLockSystemMode& message) override { allow(!message.getLock()); }
    void receive(const MACI::CMsgMACUnlockAndChangeToPreviousSystemMode&) override
    {
        allow(true);
        toPrevious();
    }

    Mode current() const
    {
        std::lock_guard lock(m_mutex);
        return m_current;
    }

    std::atomic<int> requests{0};
    std::atomic<int> locks{0};
    // Answers every request with a refusal of this mode instead.
    std::optional<Mode> refuseAs;

private:
    void allow(bool allowed)
    {
        if (!allowed) {
            ++locks;
        } else if (locks > 0) {
            --locks;
        }
    }
    void toPrevious()
    {
        if (locks > 0) {
            m_refused.send(MACI::CMsgMACSystemModeChanged::kNoRunMode, MACI::CMsgMACSystemModeChanged::kNoSubMode);
            return;
        }
        enter(m_previous);
    }
    void enter(Mode mode)
    {
        {
            std::lock_guard lock(m_mutex);
            if (mode != m_current) {
                m_previous = m_current;
                m_current = mode;
            }
        }
        m_changed.send(mode.first, mode.second);
    }

    mutable std::mutex m_mutex;
    Mode m_current{MACI::CMsgMACSystemModeChanged::kNoRunMode, MACI::CMsgMACSystemModeChanged::kNoSubMode};
    Mode m_previous{0, 0};
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender m_changed;
    MACI::CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetSender m_refused;
};

}  // namespace interface_testing

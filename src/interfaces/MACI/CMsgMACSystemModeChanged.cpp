/*
 * Keeps the last delivered pair of run mode and sub-mode in file-level variables, next to sending
 * it on to receivers. deliver updates the pair and calls the optional hook before any receiver
 * runs, so a receiver asking for the current mode gets at least this message's pair.
 */
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"

#include <atomic>

#include "framework/OXF/OMProtected.h"
#include "messaging/MSGI/MessageCaches.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/RunModes.h"

namespace MACI {

QEL_DEFINE_MESSAGE(CMsgMACSystemModeChanged);

namespace {
std::int32_t s_runMode = CMsgMACSystemModeChanged::kNoRunMode;
std::int32_t s_subMode = CMsgMACSystemModeChanged::kNoSubMode;
std::atomic<CMsgMACSystemModeChanged::CModeHook> s_modeHook{nullptr};
}  // namespace

void CMsgMACSystemModeChanged::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "RunMode", m_runMode);
    SERI::stream(context, "SubMode", m_subMode);
}

void CMsgMACSystemModeChanged::writeTraceText(BTI::ITypedWriter& writer)
{
    writer.writeString(SYMI::getRunModeName(m_runMode, m_subMode));
}

bool CMsgMACSystemModeChanged::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    // The static initialiser runs once, at the first delivery, and lists the reset function; the
    // comma expression only gives it a value to hold.
    static const bool listed = (MSGI::listLastValues(&CMsgMACSystemModeChanged::resetCurrentSystemMode), true);
    static_cast<void>(listed);
    // Compared before the overwrite: a repeated pair skips the hook but still reaches the
    // receivers.
    const bool changed = s_runMode != m_runMode || s_subMode != m_subMode;
    s_runMode = m_runMode;
    s_subMode = m_subMode;
    // Loaded once, so the null check and the call use the same pointer even if setModeHook runs
    // meanwhile.
    if (const CModeHook hook = s_modeHook.load(); changed && hook != nullptr) hook(m_runMode, m_subMode);
    return IMessage::deliver(receivers, addressee);
}

void CMsgMACSystemModeChanged::getCurrentSystemMode(std::int32_t& runMode, std::int32_t& subMode)
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    runMode = s_runMode;
    subMode = s_subMode;
}

void CMsgMACSystemModeChanged::setModeHook(CModeHook hook)
{
    s_modeHook.store(hook);
}

void CMsgMACSystemModeChanged::resetCurrentSystemMode()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    s_runMode = kNoRunMode;
    s_subMode = kNoSubMode;
}

}  // namespace MACI

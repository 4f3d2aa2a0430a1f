/*
 * Traces the manual speed sensor's messages and sorts the run control's answers. A delivered
 * request first records its state and value in a class-wide cache, then goes to the receivers.
 */
#include "interfaces/MSSI/SpeedSensorMessages.h"

#include <string>

#include "serialisation/BTI/ITypedWriter.h"

namespace MSSI {

QEL_DEFINE_MESSAGE(CMsgMSSResult);
QEL_DEFINE_MESSAGE_POOL(CMsgMSSSet, 24);
QEL_DEFINE_MESSAGE(CMsgMSSToggleStopPosition);

const char* getStateName(std::int32_t state)
{
    // Codes start at -1, so the index is the code plus one: 0 gives names[1], "Stop". A new code
    // needs its name at the matching place and a new upper bound.
    static const char* const names[] = {"Abort",    "Stop",       "StartFC",    "StartSU",      "Change",     "Activate",
                                        "Deactivate", "Kickback", "ActivateUB", "StopNozero", "DisableStart", "EnableStart"};
    return state >= eAbort && state <= eEnableStart ? names[state + 1] : "Undefined";
}

void CMsgMSSSet::writeTraceText(BTI::ITypedWriter& writer)
{
    writer.writeString(std::string(" CMsgMSSSet State=") + getStateName(m_state) + " Value=" + std::to_string(m_value));
}

bool CMsgMSSSet::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    // Cached before delivery, so a receiver that reads getLastState already gets this request.
    s_last.set({m_state, m_value});
    return IMessage::deliver(receivers, addressee);
}

bool CMsgMSSResult::isNotice() const
{
    return m_state == eActivate || m_state == eDeactivate || m_state == eActivateUB || m_state == eDisableStart ||
           m_state == eEnableStart;
}

bool CMsgMSSResult::answers(std::uint32_t request) const
{
    // Id is signed but serials are unsigned; the cast lets Id -1 match serial 4294967295.
    return isNotice() || static_cast<std::uint32_t>(m_id) == request;
}

void CMsgMSSResult::writeTraceText(BTI::ITypedWriter& writer)
{
    writer.writeString(" CMsgMSSResult Id=" + std::to_string(m_id) + " State=" + getStateName(m_state));
}

}  // namespace MSSI

/*
 * Starts one owned command again from its own end callback until the count runs out or a failure
 * stops it.
 */
#include "commands/CMDI/CCmdRepeat.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdRepeat::CCmdRepeat(ICmd* command, std::int32_t repeatCount, bool abortOnFailure)
    : m_repeatCount(repeatCount), m_abortOnFailure(abortOnFailure), m_command(command)
{
    QEL_ASSERT(command != nullptr);
}

CCmdRepeat::~CCmdRepeat()
{
    delete m_command;
}

void CCmdRepeat::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "RepeatCount", m_repeatCount);
    SERI::stream(context, "AbortOnFailure", m_abortOnFailure);
    SERI::stream(context, "CommandRepeat", m_command, ICmdFactory::getInstance());
}

void CCmdRepeat::execute()
{
    if (m_command == nullptr) {
        notifySuccessful();
        return;
    }
    m_remaining = m_repeatCount;
    m_command->start(this);
}

void CCmdRepeat::nestedEnded(bool successful)
{
    // With a count of 3, m_remaining goes to 2 and 1 with a new start each time, then to 0, which
    // ends the repeat. A count of 0 or below skips the decrement, so only a failure with
    // m_abortOnFailure ends it from here.
    if (!successful && m_abortOnFailure) {
        notifyFailed();
    } else if (m_repeatCount > 0 && --m_remaining <= 0) {
        notify(successful);
    } else {
        m_command->start(this);
    }
}

}  // namespace CMDI

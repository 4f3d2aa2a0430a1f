/*
 * Owns a list of commands and runs it as a chain: execute starts the first, and each successful
 * end reported to nestedEnded starts the next until the list is done. m_current marks the position
 * between those calls.
 */
#include "commands/CMDI/CCmdComposite.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdComposite::~CCmdComposite()
{
    deleteCommands();
}

void CCmdComposite::deleteCommands()
{
    for (ICmd* command : m_commands) delete command;
    m_commands.clear();
    // Cleared with the list, as it would otherwise point to a deleted command.
    m_current = nullptr;
}

SERI::IInputStreamer& CCmdComposite::readFrom(SERI::IInputStreamer& streamer)
{
    deleteCommands();
    return ICmd::readFrom(streamer);
}

void CCmdComposite::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Commands", m_commands, ICmdFactory::getInstance());
}

void CCmdComposite::addCommand(ICmd* command)
{
    QEL_ASSERT(command != nullptr);
    QEL_ASSERT(std::find(m_commands.begin(), m_commands.end(), command) == m_commands.end());
    m_commands.push_back(command);
}

void CCmdComposite::execute()
{
    if (m_commands.empty()) {
        notifySuccessful();
        return;
    }
    // Set before the start, because nestedEnded finds its place in the list by it.
    m_current = m_commands.front();
    m_current->start(this);
}

// Strictly sequential: a failure ends the list.
void CCmdComposite::nestedEnded(bool successful)
{
    if (!successful) {
        notifyFailed();
        return;
    }
    const auto current = std::find(m_commands.begin(), m_commands.end(), m_current);
    QEL_ASSERT(current != m_commands.end());
    // In a list of three, the ends of the first two start the second and third; the end of the
    // third arrives here.
    if (current + 1 == m_commands.end()) {
        notifySuccessful();
        return;
    }
    m_current = *(current + 1);
    m_current->start(this);
}

}  // namespace CMDI

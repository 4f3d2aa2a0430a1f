#include "commands/CMDI/CCmdConditional.h"

#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdConditional::~CCmdConditional()
{
    delete m_check;
    delete m_successful;
    delete m_failed;
}

void CCmdConditional::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "CommandCheck", m_check, ICmdFactory::getInstance());
    SERI::stream(context, "CommandSuccessful", m_successful, ICmdFactory::getInstance());
    SERI::stream(context, "CommandFailed", m_failed, ICmdFactory::getInstance());
}

std::vector<ICmd*> CCmdConditional::getNestedCommands()
{
    std::vector<ICmd*> nested;
    for (ICmd* command : {m_check, m_successful, m_failed}) {
        if (command != nullptr) nested.push_back(command);
    }
    return nested;
}

void CCmdConditional::execute()
{
    m_current = m_check;
    if (m_current == nullptr) {
        notifySuccessful();
        return;
    }
    m_current->start(this);
}

void CCmdConditional::checked(ICmd* branch)
{
    m_current = branch;
    if (branch == nullptr) {
        notifySuccessful();
        return;
    }
    branch->start(this);
}

void CCmdConditional::onCmdSuccessful()
{
    if (!isRunning()) return;
    if (m_current == m_check) {
        checked(m_successful);
        return;
    }
    notifySuccessful();
}

void CCmdConditional::onCmdFailed()
{
    if (!isRunning()) return;
    if (m_current == m_check) {
        checked(m_failed);
        return;
    }
    notifyFailed();
}

}  // namespace CMDI

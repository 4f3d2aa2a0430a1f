#include "commands/CMDI/CCmdTryCatch.h"

#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdTryCatch::~CCmdTryCatch()
{
    delete m_try;
    delete m_catch;
}

void CCmdTryCatch::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "CommandTry", m_try, ICmdFactory::getInstance());
    SERI::stream(context, "CommandCatch", m_catch, ICmdFactory::getInstance());
}

std::vector<ICmd*> CCmdTryCatch::getNestedCommands()
{
    std::vector<ICmd*> nested;
    for (ICmd* command : {m_try, m_catch}) {
        if (command != nullptr) nested.push_back(command);
    }
    return nested;
}

void CCmdTryCatch::execute()
{
    m_current = m_try;
    if (m_current == nullptr) {
        notifySuccessful();
        return;
    }
    m_current->start(this);
}

void CCmdTryCatch::onCmdSuccessful()
{
    if (isRunning()) notifySuccessful();
}

void CCmdTryCatch::onCmdFailed()
{
    if (!isRunning()) return;
    if (m_current != m_try) {
        notifyFailed();
        return;
    }
    m_current = m_catch;
    if (m_catch == nullptr) {
        notifySuccessful();
        return;
    }
    m_catch->start(this);
}

}  // namespace CMDI

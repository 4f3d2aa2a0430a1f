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

void CCmdConditional::execute()
{
    m_current = m_check;
    if (m_current == nullptr) {
        notifySuccessful();
        return;
    }
    m_current->start(this);
}

// After the check, the branch of its outcome (success when there is none); after a branch,
// its outcome.
void CCmdConditional::nestedEnded(bool successful)
{
    if (m_current != m_check) {
        notify(successful);
        return;
    }
    m_current = successful ? m_successful : m_failed;
    if (m_current == nullptr) {
        notifySuccessful();
        return;
    }
    m_current->start(this);
}

}  // namespace CMDI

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

void CCmdTryCatch::execute()
{
    m_current = m_try;
    if (m_current == nullptr) {
        notifySuccessful();
        return;
    }
    m_current->start(this);
}

// A failing try runs the catch (success without one); any other end is the outcome.
void CCmdTryCatch::nestedEnded(bool successful)
{
    if (successful || m_current != m_try) {
        notify(successful);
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

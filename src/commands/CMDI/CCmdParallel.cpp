/*
 * Starts two owned commands in turn, counts the ends still due in m_pending and passes the
 * combined outcome on when the count reaches zero.
 */
#include "commands/CMDI/CCmdParallel.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdParallel::~CCmdParallel()
{
    delete m_command1;
    delete m_command2;
}

void CCmdParallel::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Command1", m_command1, ICmdFactory::getInstance());
    SERI::stream(context, "Command2", m_command2, ICmdFactory::getInstance());
}

void CCmdParallel::execute()
{
    m_pending = 0;
    m_allSuccessful = true;
    if (m_command1 != nullptr) {
        m_pending = 1;
        m_command1->start(this);
    }
    if (m_command2 != nullptr) {
        ++m_pending;
        m_command2->start(this);
    }
    if (m_pending == 0) notifySuccessful();
}

void CCmdParallel::nestedEnded(bool successful)
{
    // One failure sticks but does not stop the other command: if the first fails and the second
    // later succeeds, the outcome is still failed.
    if (!successful) m_allSuccessful = false;
    --m_pending;
    QEL_ASSERT(m_pending >= 0);
    if (m_pending == 0) notify(m_allSuccessful);
}

}  // namespace CMDI

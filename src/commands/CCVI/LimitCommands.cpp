/*
 * Imposes a named limit while a nested command runs, or copies the effective limit into a session
 * variable. The imposing commands set the limit before they start the nested command; its end,
 * termination and destruction all lead through withdraw, where m_limitSet decides whether there is
 * anything to take back. The variable-driven command also listens to its session's variables in
 * between.
 */
#include "commands/CCVI/LimitCommands.h"

#include "commands/CMDI/ICmdFactory.h"
#include "serialisation/SERI/Serialize.h"

namespace CCVI {

CLimitingCmd::~CLimitingCmd()
{
    withdraw();
    delete m_command;
}

void CLimitingCmd::nestedEnded(bool successful)
{
    // Listening ends first, so that a variable change cannot impose the limit again after its
    // withdrawal. The result is reported last, when the limit has been taken back.
    release();
    withdraw();
    notify(successful);
}

void CLimitingCmd::doTerminate()
{
    release();
    withdraw();
    CCmdContainer::doTerminate();
}

void CLimitingCmd::impose(double value)
{
    CMsgCCVLimitSender::send(m_name, value, true, m_max);
    m_limitSet = true;
}

void CLimitingCmd::withdraw()
{
    if (!m_limitSet) return;
    // Cleared first, so that the calls from the nested command's end, termination and the
    // destructor together send one withdrawal, however often impose ran before.
    m_limitSet = false;
    CMsgCCVLimitSender::send(m_name, 0.0, false, m_max);
}

void CCmdCCVLimit::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Value", m_value);
    SERI::stream(context, "Max", m_max);
    SERI::stream(context, "CommandLimit", m_command, CMDI::ICmdFactory::getInstance());
}

void CCmdCCVLimit::execute()
{
    // Without a nested command there is no span to hold the limit for, so none is imposed.
    if (m_command == nullptr) {
        notifySuccessful();
        return;
    }
    impose(m_value);
    m_command->start(this);
}

CCmdCCVLimitVariable::~CCmdCCVLimitVariable()
{
    // Called here because a virtual call from the base destructor would no longer reach this
    // override, and the variable context would keep a pointer to a destroyed command.
    release();
}

void CCmdCCVLimitVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Variable", m_variable);
    SERI::stream(context, "Max", m_max);
    SERI::stream(context, "CommandLimit", m_command, CMDI::ICmdFactory::getInstance());
}

void CCmdCCVLimitVariable::execute()
{
    if (m_command == nullptr) {
        notifySuccessful();
        return;
    }
    const bool sent = imposeFromVariable();
    if (m_observed == nullptr) {
        m_observed = getSession()->getVariableContext(true);
        m_observed->addVariableChangedCB(this);
    }
    // A missing variable is no failure: the nested command starts without the limit, and a later
    // change of that variable imposes it.
    if (!sent) trace("Could not set Limit. Variable " + m_variable + " not Set.", 3);
    m_command->start(this);
}

void CCmdCCVLimitVariable::onVariableChanged(const std::string& name, double)
{
    if (isRunning() && name == m_variable) imposeFromVariable();
}

bool CCmdCCVLimitVariable::imposeFromVariable()
{
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double value = 0.0;
    if (!isRunning() || variables == nullptr || !variables->getVariable(m_variable, value)) return false;
    impose(value);
    return true;
}

void CCmdCCVLimitVariable::release()
{
    if (m_observed == nullptr) return;
    m_observed->removeVariableChangedCB(this);
    m_observed = nullptr;
}

// Sets the command's variable to every new effective limit of its direction.
class CCmdCCVLimitToVariable::CObserver : public CMsgCCVLimit::CMsgCCVLimitReceiver {
public:
    explicit CObserver(CCmdCCVLimitToVariable& command) : m_command(command) {}
    void receive(const CMsgCCVLimit& limit) override
    {
        // The observation is made by name alone, so the direction is checked here: with m_max
        // true, a message about the lower limit is dropped.
        if (limit.getMax() != m_command.m_max || m_command.getSession() == nullptr) return;
        m_command.getSession()->getVariableContext(true)->setVariable(m_command.m_variable, limit.getValue());
    }

private:
    CCmdCCVLimitToVariable& m_command;
};

CCmdCCVLimitToVariable::CCmdCCVLimitToVariable() = default;

CCmdCCVLimitToVariable::~CCmdCCVLimitToVariable() = default;

void CCmdCCVLimitToVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Variable", m_variable);
    SERI::stream(context, "Max", m_max);
    SERI::stream(context, "Permanent", m_permanent);
}

void CCmdCCVLimitToVariable::execute()
{
    getSession()->getVariableContext(true)->setVariable(m_variable, CMsgCCVLimit::getLimit(m_name, m_max));
    if (m_permanent) {
        if (m_observer == nullptr) m_observer = std::make_unique<CObserver>(*this);
        m_observer->observeLimit(m_name, true);
    }
    // Success is reported at once, even with m_permanent; the observer stays active after that
    // until termination or destruction.
    notifySuccessful();
}

void CCmdCCVLimitToVariable::doTerminate()
{
    if (m_observer != nullptr) m_observer->observeLimit(m_name, false);
}

}  // namespace CCVI

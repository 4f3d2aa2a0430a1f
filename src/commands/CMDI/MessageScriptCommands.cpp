/*
 * Lets scripts send a message, wait for one, copy the fields of arriving ones into session
 * variables, and send a variable's value. The sender and the receivers work on the channel of the
 * command's own message, are made once and are kept for later runs. Receivers call back into the
 * command through a lambda that captures it.
 */
#include "commands/CMDI/MessageScriptCommands.h"

#include "commands/CMDI/CCmdSession.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgSender.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdMsg::CCmdMsg() = default;
CCmdMsg::~CCmdMsg() = default;

void CCmdMsg::doPrepare()
{
    // Without a message there is no channel to send on, so the sender stays null and execute fails
    // the command.
    if (m_sender == nullptr && m_message.get() != nullptr) {
        m_sender = std::make_unique<MSGI::IMsgSender>(m_message.get()->getChannel());
    }
}

void CCmdMsg::execute()
{
    MSGI::IMessage* copy = m_sender != nullptr ? m_message.makeCopy() : nullptr;
    if (copy == nullptr) return failWith("No Sender or Message!");
    // A script's message is what a tool or a data file asks for: received as the message
    // gateway's are, so that a script may do no more than a tool.
    copy->setFromOutside(true);
    // Starts false, so a send that reports no taker ends in the warning and a failed command.
    bool taken = false;
    m_sender->send(*copy, nullptr, &taken);
    if (taken) return notifySuccessful();
    trace(std::string("No Receiver for: ") + m_message.get()->getClassName(), TCSI::Level::Warning);
    notifyFailed();
}

CCmdReceiveMsg::CCmdReceiveMsg() = default;
CCmdReceiveMsg::~CCmdReceiveMsg() = default;

void CCmdReceiveMsg::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    m_message.serialize(context, "Message");
}

void CCmdReceiveMsg::execute()
{
    // Checked before the wait begins, because startWaiting dereferences the message to find its
    // channel.
    if (m_message.get() == nullptr) return failWith("No Message!");
    CWaitingCmd::execute();
}

void CCmdReceiveMsg::startWaiting()
{
    if (m_receiver != nullptr) return m_receiver->subscribe();
    m_receiver = MSGI::makeSubscribed<CAnyMessageReceiver>(m_message.get()->getChannel(), [this](const MSGI::IMessage& message) {
        // A message that arrives while the command is not running is ignored, even if it matches.
        if (isRunning() && m_message.matches(message)) fulfilled();
    });
}

void CCmdReceiveMsg::stopWaiting()
{
    if (m_receiver != nullptr) m_receiver->unsubscribe();
}

CCmdReceiveMsgToVariable::CCmdReceiveMsgToVariable() = default;
CCmdReceiveMsgToVariable::~CCmdReceiveMsgToVariable() = default;

void CCmdReceiveMsgToVariable::execute()
{
    // Without a bound attribute an arriving message would have no variable to go to.
    if (!hasBindings()) return failWith("No ALIAS-Attributes defined for Message!");
    if (m_receiver == nullptr) {
        if (m_message.get() == nullptr) return failWith("No Message!");
        m_receiver = MSGI::makeSubscribed<CAnyMessageReceiver>(
            m_message.get()->getChannel(), [this](const MSGI::IMessage& message) { onMessage(message); });
    }
    // Succeeds without waiting for a message; the receiver stays subscribed and goes on updating
    // the variables after the run has ended.
    notifySuccessful();
}

void CCmdReceiveMsgToVariable::onMessage(const MSGI::IMessage& message)
{
    if (m_message.get() == nullptr || !hasBindings() || getSession() == nullptr) return;
    // The assignment must come first: the bindings point at the command's own attributes, so
    // writing them earlier would store the values of the previous message.
    m_message.assign(message);
    writeBindingsToVariables();
}

void CCmdSendVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
}

void CCmdSendVariable::execute()
{
    CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double value = 0.0;
    // A session without a variable context fails in the same way as an undefined name.
    if (variables == nullptr || !variables->getVariable(m_name, value)) {
        return failWith("VariableName: " + m_name + " not defined!");
    }
    MSGI::CMsgValue::CMsgValueSender::send(m_name, value);
    notifySuccessful();
}

}  // namespace CMDI

// The commands that exchange typed messages of any class with the rest of the system.
// CCmdMsg sends a copy of its "Message" at every run and fails when no receiver took it;
// CCmdReceiveMsg waits for a message equal to its "Message" (TimeoutMs 0 or below waits
// without limit); CCmdReceiveMsgToVariable copies, from every message of its class that
// arrives after its first run, the fields that carry an ALIAS into those variables;
// CCmdSendVariable sends the variable "Name" as a CMsgValue.
#pragma once

#include <memory>
#include <string>

#include "commands/CMDI/CMessageTemplate.h"
#include "commands/CMDI/CWaitingCmd.h"
#include "commands/CMDI/CommandClass.h"
#include "messaging/MSGI/CMsgValue.h"

namespace MSGI {
class IMsgSender;
}

namespace CMDI {

class CCmdMsg : public TCmd<CCmdMsg> {
    QEL_COMMAND(CCmdMsg);

    CCmdMsg();
    ~CCmdMsg() override;

    void serialize(SERI::ISerContext& context) override { m_message.serialize(context, "Message"); }
    void doPrepare() override;
    void execute() override;

private:
    CMessageTemplate m_message;
    std::unique_ptr<MSGI::IMsgSender> m_sender;
};

class CCmdReceiveMsg : public TCmd<CCmdReceiveMsg, CWaitingCmd> {
    QEL_COMMAND(CCmdReceiveMsg);

    CCmdReceiveMsg();
    ~CCmdReceiveMsg() override;

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    bool isFulfilled() override { return false; }
    // Unlike other waiting checks, a TimeoutMs of 0 waits without limit.
    std::int32_t zeroTimeoutMs() override { return -1; }
    void startWaiting() override;
    void stopWaiting() override;

    CMessageTemplate m_message;
    std::unique_ptr<CAnyMessageReceiver> m_receiver;
};

class CCmdReceiveMsgToVariable : public TCmd<CCmdReceiveMsgToVariable> {
    QEL_COMMAND(CCmdReceiveMsgToVariable);

    CCmdReceiveMsgToVariable();
    ~CCmdReceiveMsgToVariable() override;

    void serialize(SERI::ISerContext& context) override { m_message.serialize(context, "Message"); }
    // The bindings run from the messages to the variables.
    bool bindVariables() override { return true; }
    void execute() override;

private:
    void onMessage(const MSGI::IMessage& message);

    CMessageTemplate m_message;
    std::unique_ptr<CAnyMessageReceiver> m_receiver;
};

class CCmdSendVariable : public TCmd<CCmdSendVariable>, public MSGI::CMsgValue::CMsgValueSender {
    QEL_COMMAND(CCmdSendVariable);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_name;
};

}  // namespace CMDI

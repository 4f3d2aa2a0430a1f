// A button's action that sends any typed message, named by its class and described by its
// attributes as XMLENV text:
//
//     new CUIActionSendMsg("CMsgVFMVirtualFunction", "<FunctionId>39</FunctionId> ");
//
// The message is made from the heap and filled at the first execution and sent again at every
// later one while nobody else still holds it; a message that an earlier delivery still holds
// is not touched again: a fresh one is made from the text for that send. An unknown class or a
// text that does not read is traced as an Error ("Unknown MsgName: ", "Failed to load
// MsgContent: ") and nothing is sent; the next execution tries again. Window thread.
#pragma once

#include <memory>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/IMsgSender.h"
#include "ui/UICI/IUIAction.h"

namespace MSGI {
class IMessage;
}

namespace UICUtil {

class CUIActionSendMsg : public UICI::IUIAction {
public:
    // A plain sender on the channel of the message's class.
    class CSender : public MSGI::IMsgSender {
    public:
        using IMsgSender::IMsgSender;
    };

    // The content is kept wrapped in "<OBJECT>" and "</OBJECT>".
    CUIActionSendMsg(std::string messageName, const std::string& content);
    ~CUIActionSendMsg() override;

    using IUIAction::execute;
    // The value is ignored.
    void execute(float value) override;

    const std::string& getMessageName() const { return m_messageName; }
    const std::string& getContent() const { return m_content; }

private:
    // A new message read from the content, or null after a trace.
    MMU::CRcPtr<MSGI::IMessage> load() const;

    std::string m_messageName;
    std::string m_content;
    MMU::CRcPtr<MSGI::IMessage> m_message;
    std::unique_ptr<CSender> m_sender;
};

}  // namespace UICUtil

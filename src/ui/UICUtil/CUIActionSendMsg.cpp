/*
 * Makes a message of a class known only by its name, fills it from text and sends it on that
 * class's channel. The result and the sender are kept between executions, so a later one can send
 * without reading the text again.
 */
#include "ui/UICUtil/CUIActionSendMsg.h"

#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "ui/UICUtil/TraceChannel.h"

namespace UICUtil {

CUIActionSendMsg::CUIActionSendMsg(std::string messageName, const std::string& content)
    : m_messageName(std::move(messageName)), m_content("<OBJECT>" + content + "</OBJECT>")
{
}

CUIActionSendMsg::~CUIActionSendMsg()
{
    m_sender.reset();
    m_message = nullptr;
}

MMU::CRcPtr<MSGI::IMessage> CUIActionSendMsg::load() const
{
    const MSGI::IMsgFactory::Creator creator = MSGI::IMsgFactory::getInstance().findCreator(m_messageName);
    if (creator == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Unknown MsgName: ", m_messageName);
        return {};
    }
    MMU::CRcPtr<MSGI::IMessage> message(creator(false));
    SERI::CTextFileInput input(
        SERI::CTextFileInput::CReaderPtr(new SERI::CStringBufferReader(m_content.data(), std::int32_t(m_content.size()))),
        SERI::kFormatXMLENV);
    // A text that stops fitting the class halfway is refused as well.
    if (input.isOK()) message->readFrom(input);
    // Tests the input's state once for both a bad start and a failure while reading; the partly
    // filled message is released on return.
    if (!input.isOK()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to load MsgContent: ", m_content);
        return {};
    }
    return message;
}

// The first execution finds null and loads. A later one finds a count of 1 and reuses the message,
// or 2 while a queue still holds it, and then loads a new one.
void CUIActionSendMsg::execute(float)
{
    // Our reference alone: no queue or receiver still reads the message.
    if (m_message.isNull() || m_message->getRefCount() > 1) m_message = load();
    if (m_message.isNull()) return;
    // The channel is known only once a message exists. The sender stays right for later messages,
    // since the name, and with it the class, does not change.
    if (!m_sender) m_sender = std::make_unique<CSender>(m_message->getChannel());
    m_sender->send(*m_message.get());
}

}  // namespace UICUtil

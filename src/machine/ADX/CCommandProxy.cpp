/*
 * Joins the input stream and the command factory for requests, and puts the length header before
 * outgoing content. A request passes from the stream's reader through the factory to a command
 * that carries its link, so the reply can go back the same way. Outgoing data ends in the stream's
 * send, whichever method builds the frame.
 */
#include "machine/ADX/CCommandProxy.h"

#include <utility>

#include "machine/ADX/AdxContent.h"
#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/CCmdBase.h"
#include "machine/ADX/Notifications.h"
#include "machine/ADX/TraceChannel.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"

namespace ADX {

CCommandProxy::CCommandProxy(IDataReceivedCB& callback, CADXMsgBusClient* busClient) : m_input(callback), m_factory(busClient)
{
}

CCommandProxy::~CCommandProxy() = default;

CCommandProxy::ERequest CCommandProxy::createCommand(CCmdBase*& command, std::uint32_t& link)
{
    command = nullptr;
    SPDI::CReaderPtr reader(nullptr);
    const CADXInputStream::EMessage message = m_input.readNextMessage(reader, link);
    if (message == CADXInputStream::EMessage::None) return ERequest::None;
    if (message == CADXInputStream::EMessage::NoFrame) return ERequest::Unreadable;
    // Both other outcomes have returned, so the reader holds a frame and can be asked for its
    // size.
    command = m_factory.createCommand(reader, static_cast<CADXRequestReader*>(reader.get())->getMessageSize());
    if (command == nullptr) return ERequest::Unreadable;
    command->setLink(link);
    return ERequest::Command;
}

void CCommandProxy::sendMessage(const std::string& content, std::uint32_t link)
{
    m_input.send(frameHeader(content.size()) + content, link);
}

// Adds no header: the frame has to begin with its own, unlike the content given to sendMessage.
void CCommandProxy::sendFrame(std::string frame, std::uint32_t link)
{
    m_input.send(std::move(frame), link);
}

void CCommandProxy::sendNotification(const CProxyCommand& notification, std::uint32_t link)
{
    std::string content;
    notification.writeContent(content);
    sendMessage(content, link);
}

// The counted length only sets the first header and the reserve; the bytes really written decide.
// With 100 counted, a header part of 20 and a payload of 70, written is 90 and the frame header is
// replaced by one for 90.
void CCommandProxy::sendStreamed(std::size_t length, const std::string& header, CCmdBase& command)
{
    std::string frame;
    frame.reserve(kFrameHeaderSize + length);
    frame += frameHeader(length);
    frame += header;
    {
        // The inner block lets go of the writer, flushed, before the frame is measured and moved
        // away.
        SPDI::CWriterPtr writer(new SERI::CBinaryBufferWriter(frame));
        command.writeResponseStream(writer);
        writer->flush();
    }
    const std::size_t written = frame.size() - kFrameHeaderSize;
    if (written != length) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::Out, "reply of ", command.getName(), ": ",
                  static_cast<std::int32_t>(written), " bytes written where ", static_cast<std::int32_t>(length), " were counted");
        const std::string fixed = frameHeader(written);
        frame.replace(0, kFrameHeaderSize, fixed);
    }
    m_input.send(std::move(frame), command.getLink());
}

}  // namespace ADX

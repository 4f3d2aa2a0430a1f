// Between the service and the link: hands the service the command of the next request and
// sends reply and notification frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/ADX/CADXInputStream.h"
#include "machine/ADX/CCommandFactory.h"

namespace ADX {

class CCmdBase;
class CProxyCommand;
class IDataReceivedCB;

class CCommandProxy {
public:
    // What the next request gave.
    enum class ERequest { None, Unreadable, Command };

    CCommandProxy(IDataReceivedCB& callback, CADXMsgBusClient* busClient);
    virtual ~CCommandProxy();

    // The command of the oldest waiting request (set on it: the link it came on). Unreadable:
    // a request that holds no frame or names no command; link is then the request's link.
    ERequest createCommand(CCmdBase*& command, std::uint32_t& link);
    void armReceive() { m_input.armReceive(); }

    // One frame of the content, on the link.
    void sendMessage(const std::string& content, std::uint32_t link);
    // A frame built whole, on the link.
    void sendFrame(std::string frame, std::uint32_t link);
    // The notification's frame, on the link.
    void sendNotification(const CProxyCommand& notification, std::uint32_t link);
    // The frame of a streamed reply: the header part, then the payload the command writes.
    // The frame's length is that of the bytes that follow it; length is what they were
    // counted to be.
    void sendStreamed(std::size_t length, const std::string& header, CCmdBase& command);

    CADXInputStream& getInputStream() { return m_input; }
    const CCommandFactory& getFactory() const { return m_factory; }

private:
    CADXInputStream m_input;
    CCommandFactory m_factory;
};

}  // namespace ADX

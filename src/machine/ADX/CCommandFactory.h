// Turns a request frame into its command: the frame's content begins with the command name
// (exact case) and the length of the body, and the command of that name is built over the
// request's reader, reading its items at once. An unknown name (Error "Invalid command
// received: ..."), and a request whose name, body or items run past the frame, give no
// command.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/SPDI/IProtokollPort.h"

namespace PLAI {
class IPersistenceMGR;
}

namespace ADX {

class CADXMsgBusClient;
class CCmdBase;

class CCommandFactory {
public:
    // What a command may be built with besides its request.
    struct CContext {
        CADXMsgBusClient* busClient;
        PLAI::IPersistenceMGR* persistence;
    };
    using CCreate = CCmdBase* (*)(const SPDI::CReaderPtr& reader, std::uint32_t bodyLength, const CContext& context);
    struct CCommandClass {
        const char* name;
        CCreate create;
    };

    explicit CCommandFactory(CADXMsgBusClient* busClient);
    virtual ~CCommandFactory();

    // The command of the request (a CADXRequestReader), or null.
    CCmdBase* createCommand(const SPDI::CReaderPtr& reader, std::int32_t messageSize);
    // The name of the last request read ("" when none could be read).
    const std::string& getLastName() const { return m_lastName; }

    // The commands by name, in the order they are looked up.
    static const CCommandClass* findClass(const std::string& name);

private:
    CContext m_context;
    std::string m_lastName;
};

}  // namespace ADX

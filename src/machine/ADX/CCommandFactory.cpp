/*
 * Reads the command name and body length at the head of a request, looks the name up in a fixed
 * table and lets the matching row build the command. The command goes on reading its items from
 * the same reader, so the order of name, body length and items is binding. Both lengths are
 * checked against the bytes left before they are used. A request that gives no command ends in
 * null, and the last name tells the caller which command was asked for.
 */
#include "machine/ADX/CCommandFactory.h"

#include <iterator>

#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/CCmdLoadObject.h"
#include "machine/ADX/CCmdStoreObject.h"
#include "machine/ADX/DeleteCommands.h"
#include "machine/ADX/FileCommands.h"
#include "machine/ADX/ListingCommands.h"
#include "machine/ADX/LoadCommands.h"
#include "machine/ADX/MachineStateCommands.h"
#include "machine/ADX/ParameterCommands.h"
#include "machine/ADX/StoreCommands.h"
#include "machine/ADX/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace ADX {

namespace {

// Fits a command that needs only its request to the creator signature of the table; the context is
// passed over.
template <class Command>
CCmdBase* make(const SPDI::CReaderPtr& reader, std::uint32_t bodyLength, const CCommandFactory::CContext&)
{
    return new Command(reader, bodyLength);
}

// Hands the bus client on as third constructor argument, so that one table can hold both kinds of
// command.
template <class Command>
CCmdBase* withBusClient(const SPDI::CReaderPtr& reader, std::uint32_t bodyLength, const CCommandFactory::CContext& context)
{
    return new Command(reader, bodyLength, context.busClient);
}

// A new command needs a row here, with the helper that matches its constructor. The comparison is
// exact, so "loadfile" does not find "LoadFile".
const CCommandFactory::CCommandClass kClasses[] = {
    {"StoreObject", &make<CCmdStoreObject>},
    {"StoreFile", &withBusClient<CCmdStoreFile>},
    {"StoreFolder", &withBusClient<CCmdStoreFolder>},
    {"DeleteFile", &make<CCmdDeleteFile>},
    {"DeleteFolder", &make<CCmdDeleteFolder>},
    {"ChangeParameter", &withBusClient<CCmdChangeParameter>},
    {"ParameterRequest", &withBusClient<CCmdParameterRequest>},
    {"Status", &make<CCmdHostAcknowledge>},
    {"GetDeviceList", &make<CCmdGetDeviceList>},
    {"DirectoryRequest", &make<CCmdGetDirectory>},
    {"LoadObject", &make<CCmdLoadObject>},
    {"LoadFile", &make<CCmdLoadFile>},
    {"RenameFile", &make<CCmdRenameFile>},
    {"LoadIcon", &make<CCmdLoadIcon>},
    {"FileExist", &make<CCmdFileExist>},
    {"GetMachineMode", &make<CCmdGetMachineMode>},
};

}  // namespace

CCommandFactory::CCommandFactory(CADXMsgBusClient* busClient)
    : m_context{busClient, PLAI::IPersistenceMGR::getInstance()}
{
}

CCommandFactory::~CCommandFactory() = default;

const CCommandFactory::CCommandClass* CCommandFactory::findClass(const std::string& name)
{
    for (const CCommandClass& entry : kClasses) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

CCmdBase* CCommandFactory::createCommand(const SPDI::CReaderPtr& reader, std::int32_t messageSize)
{
    // Cleared first, so that a request failing one of the length checks leaves "" and not the name
    // of the request before it.
    m_lastName.clear();
    auto* request = static_cast<CADXRequestReader*>(reader.get());
    if (request == nullptr) return nullptr;
    std::uint32_t nameLength = 0;
    std::uint32_t bodyLength = 0;
    // A name length of 12 with 5 bytes left ends here, before readText is asked for bytes the
    // frame does not hold.
    if (!request->readUInt32(nameLength) || nameLength > static_cast<std::uint32_t>(request->getBytesLeft())) {
        request->setMalformed("the command name runs past the frame");
        return nullptr;
    }
    const std::string name = request->readText(nameLength);
    if (!request->readUInt32(bodyLength) || bodyLength > static_cast<std::uint32_t>(request->getBytesLeft())) {
        request->setMalformed("the body of " + name + " runs past the frame");
        return nullptr;
    }
    m_lastName = name;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CCommandFactory::createCommand: <", name,
              "> - message size = ", messageSize);
    const CCommandClass* commandClass = findClass(name);
    if (commandClass == nullptr) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::In, "Invalid command received: ", name);
        // Leaves the reader behind the unread body: from position 20 with a body of 8 it moves to
        // 28.
        request->setCurrentPos(request->getCurrentPos() + static_cast<int>(bodyLength));
        return nullptr;
    }
    CCmdBase* command = commandClass->create(reader, bodyLength, m_context);
    // The items were read during construction, so a body that did not hold them shows only now,
    // and the command is given up before the caller sees it.
    if (!command->isRequestWellFormed()) {
        CCmdBase::discard(command);
        return nullptr;
    }
    command->setMessageSize(messageSize);
    return command;
}

}  // namespace ADX

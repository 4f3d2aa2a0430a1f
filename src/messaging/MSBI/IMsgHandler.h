// A handler of application bus messages: a visitor with one operation per message class (see
// MsgKinds.h), each doing nothing until overridden. The bus calls dispatchMsg on its own thread
// for every message whose kind the handler accepts; by default (CMsgHandler) that lets the
// message call the visitor operation at once, a reactive handler instead queues the message to
// its own thread (CMsgBusClient). The name appears in the bus's traces.
#pragma once

#include <string>

#include "messaging/MSBI/MsgKinds.h"

namespace MSBI {

class IMsg;

class IMsgHandler {
public:
    virtual ~IMsgHandler();

    virtual void dispatchMsg(const IMsg& message) = 0;
    virtual std::string getName() const = 0;

#define QEL_BUS_MESSAGE_VISIT(kind, Name) virtual void on##Name(const C##Name& message);
    QEL_BUS_MESSAGES(QEL_BUS_MESSAGE_VISIT)
#undef QEL_BUS_MESSAGE_VISIT

protected:
    IMsgHandler() = default;
};

}  // namespace MSBI

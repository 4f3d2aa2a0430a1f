/*
 * Generates an empty body for every visitor operation, one per entry of QEL_BUS_MESSAGES.
 */
#include "messaging/MSBI/IMsgHandler.h"

namespace MSBI {

IMsgHandler::~IMsgHandler() = default;

#define QEL_BUS_MESSAGE_VISIT(kind, Name) \
    void IMsgHandler::on##Name(const C##Name&) {}
QEL_BUS_MESSAGES(QEL_BUS_MESSAGE_VISIT)
#undef QEL_BUS_MESSAGE_VISIT

}  // namespace MSBI

/*
 * Gives the test protocol's numbers their trace names and caches the latest response. A null from
 * lookUp makes writeTraceText fall back to the number.
 */
#include "interfaces/SRCI/ServiceTestInterface.h"

namespace SRCI {

QEL_DEFINE_MESSAGE(CMsgSRCTestCommand);
QEL_DEFINE_MESSAGE(CMsgSRCTestResponse);
QEL_DEFINE_MESSAGE(CMsgSRCTestUserConfirmed);

namespace {

template <std::size_t N>
const char* lookUp(const char* const (&names)[N], std::int32_t value)
{
    // With three names, 2 gives the last one, while 3 and -1 give null.
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : nullptr;
}

}  // namespace

const char* CMsgSRCTestCommand::nameOf(std::int32_t command)
{
    static const char* const names[] = {"Start", "Step", "Stop"};
    return lookUp(names, command);
}

const char* CMsgSRCTestResponse::nameOf(std::int32_t response)
{
    // The value is the index, so the order must follow EResponse: ePassed is 3 and finds "Passed".
    static const char* const names[] = {"Not yet started", "Running", "Stepping", "Passed", "Failed"};
    return lookUp(names, response);
}

const char* CMsgSRCTestUserConfirmed::nameOf(std::int32_t confirmation)
{
    static const char* const names[] = {"OK", "Cancelled"};
    return lookUp(names, confirmation);
}

bool CMsgSRCTestResponse::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    // Cached before delivery, so a receiver that calls getLastResponse already finds this value.
    s_last.set(m_value);
    return IMessage::deliver(receivers, addressee);
}

}  // namespace SRCI

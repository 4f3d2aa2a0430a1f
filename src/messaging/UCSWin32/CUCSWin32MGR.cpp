/*
 * Turns two registry values into the address and port of one TCP channel, checking each and
 * falling back to its default with an Error trace. The constructor does this work; create and
 * destroy keep the single manager in a static slot that getInstance reads. The manager owns the
 * channel, which ends with it.
 */
#include "messaging/UCSWin32/CUCSWin32MGR.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>

#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/CInstanceSlot.h"
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"
#include "messaging/UCSWin32/TraceChannel.h"
#include "platform/Registry.h"

namespace UCSWin32 {

namespace {

constinit UTIL::CInstanceSlot<CUCSWin32MGR> s_instance;

bool isNumericAddress(const std::string& text)
{
    // The larger of the two address forms, so that it holds either result.
    in6_addr buffer;
    return ::inet_pton(AF_INET, text.c_str(), &buffer) == 1 || ::inet_pton(AF_INET6, text.c_str(), &buffer) == 1;
}

void refuse(const char* name, const std::string& value, const std::string& used)
{
    QEL_TRACE(UCSWin32::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "setting ", name, " '", value,
              "' under ", CUCSWin32MGR::settingsKey, " refused; ", used, " used");
}

}  // namespace

CUCSWin32MGR::CUCSWin32MGR()
{
    host::Registry& registry = host::currentUserRegistry();
    std::string address = CCommunicationChannelTcpIp::defaultAddress;
    if (std::optional<std::string> value = registry.readString(settingsKey, "Address")) {
        if (isNumericAddress(*value)) {
            address = *value;
        } else {
            refuse("Address", *value, CCommunicationChannelTcpIp::defaultAddress);
        }
    }
    std::uint16_t port = CCommunicationChannelTcpIp::defaultPort;
    if (std::optional<std::uint32_t> value = registry.readValue32(settingsKey, "Port")) {
        // 65535 passes, 70000 is refused, and 0 passes as the request for a free port.
        if (*value <= 65535) {
            port = static_cast<std::uint16_t>(*value);
        } else {
            refuse("Port", std::to_string(*value), std::to_string(CCommunicationChannelTcpIp::defaultPort));
        }
    } else if (std::optional<std::string> text = registry.readString(settingsKey, "Port")) {
        // A port stored as text is not converted, even when it reads as a number; the trace tells
        // why the default is used.
        refuse("Port", *text, std::to_string(CCommunicationChannelTcpIp::defaultPort));
    }
    m_channel = std::make_unique<CCommunicationChannelTcpIp>(address, port);
}

// Defined here because deleting the channel needs its full type, which the header only declares.
CUCSWin32MGR::~CUCSWin32MGR() = default;

void CUCSWin32MGR::create()
{
    QEL_ASSERT(s_instance.get() == nullptr);
    s_instance.set(new CUCSWin32MGR);
}

void CUCSWin32MGR::destroy()
{
    CUCSWin32MGR* manager = s_instance.take();
    QEL_ASSERT(manager != nullptr);
    delete manager;
}

CUCSWin32MGR* CUCSWin32MGR::getInstance()
{
    return s_instance.get();
}

}  // namespace UCSWin32

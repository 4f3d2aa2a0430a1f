#include "messaging/UCSWin32/CUCSWin32MGR.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "framework/TCSI/Assertion.h"
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"
#include "messaging/UCSWin32/TraceChannel.h"
#include "platform/Registry.h"

namespace UCSWin32 {

namespace {

std::atomic<CUCSWin32MGR*> g_instance{nullptr};

bool isNumericAddress(const std::string& text)
{
    in6_addr buffer;
    return ::inet_pton(AF_INET, text.c_str(), &buffer) == 1 || ::inet_pton(AF_INET6, text.c_str(), &buffer) == 1;
}

void refuse(const char* name, const std::string& value, const char* used)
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
        if (*value <= 65535) {
            port = static_cast<std::uint16_t>(*value);
        } else {
            refuse("Port", std::to_string(*value), "58099");
        }
    } else if (std::optional<std::string> text = registry.readString(settingsKey, "Port")) {
        refuse("Port", *text, "58099");
    }
    m_channel = std::make_unique<CCommunicationChannelTcpIp>(address, port);
}

CUCSWin32MGR::~CUCSWin32MGR() = default;

void CUCSWin32MGR::create()
{
    QEL_ASSERT(g_instance.load() == nullptr);
    g_instance.store(new CUCSWin32MGR);
}

void CUCSWin32MGR::destroy()
{
    CUCSWin32MGR* manager = g_instance.exchange(nullptr);
    QEL_ASSERT(manager != nullptr);
    delete manager;
}

CUCSWin32MGR* CUCSWin32MGR::getInstance()
{
    return g_instance.load();
}

}  // namespace UCSWin32

// The TCP channel manager of the program entry: it makes the TCP server channel
// "comHostViaTcpIp" from the settings under "Software\Halvorn\Qel\UCSWin32" in the registry:
// "Address" (text, a numeric IPv4 or IPv6 address; default "127.0.0.1", so only this machine
// can connect) and "Port" (32-bit; default 58099, 0 takes a free port). A value that cannot
// be used is refused with an Error trace and the default taken.
//
//     UCSWin32::CUCSWin32MGR::create();   // entry start-up, step 14
//     UCSWin32::CUCSWin32MGR::destroy();  // the first tear-down step
#pragma once

#include <memory>
#include <string>

namespace UCSWin32 {

class CCommunicationChannelTcpIp;

class CUCSWin32MGR {
public:
    static constexpr const char* settingsKey = "Software\\Halvorn\\Qel\\UCSWin32";

    // A second create is a failed check.
    static void create();
    // A failed check when none exists.
    static void destroy();
    // The manager, or null.
    static CUCSWin32MGR* getInstance();

    CCommunicationChannelTcpIp& getChannel() { return *m_channel; }

private:
    CUCSWin32MGR();
    ~CUCSWin32MGR();

    std::unique_ptr<CCommunicationChannelTcpIp> m_channel;
};

}  // namespace UCSWin32

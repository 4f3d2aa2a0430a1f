// One activation input of the upper-shaft security, polled every 20 ms on the security's
// thread: each reported level is kept and handed to the security. An input that does not
// exist is never polled and keeps the level 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/UHDI/IInputPollerCB.h"
#include "system/SYMI/CConfirmationToken.h"

namespace OXF {
class OMThread;
}

namespace UHD {
class CDigitalInputPoller;
}

namespace USSKZ2 {

class CUpperShaftSecurity;

class CInputPollerContext : public UHDI::IInputPollerCB {
public:
    static constexpr std::uint32_t kPollMs = 20;

    CInputPollerContext(std::string inputName, CUpperShaftSecurity* security, OXF::OMThread* thread);
    // Ends a poller that was never ended (at once, on the security's thread).
    ~CInputPollerContext() override;

    void initialize(SYMI::CConfirmationTokenPtr token);
    void startPolling();
    // Ends the polling; the token's step waits for it.
    void deInit(SYMI::CConfirmationTokenPtr token);

    const std::string& getInputName() const { return m_inputName; }
    std::int32_t getLastLevel() const { return m_lastLevel; }
    bool isPolled() const { return m_poller != nullptr; }

    void onInputChanged(std::int32_t level) override;

private:
    std::string m_inputName;
    OXF::OMThread* m_thread;
    std::int32_t m_lastLevel = 1;
    std::unique_ptr<UHD::CDigitalInputPoller> m_poller;
    CUpperShaftSecurity* m_security;
};

}  // namespace USSKZ2

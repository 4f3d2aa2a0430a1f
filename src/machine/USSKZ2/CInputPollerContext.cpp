/*
 * Connects one named digital input to a poller and passes what the poller reports on to the
 * security. The calls come in the order initialize, startPolling, deInit, and the poller exists
 * only after an initialize that found the input. The later steps check for it, so an absent input
 * passes through the same sequence without effect.
 */
#include "machine/USSKZ2/CInputPollerContext.h"

#include <cstdint>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/UHD/CInputPoller.h"
#include "io/UHD/UHDEvents.h"
#include "machine/USSKZ2/CUpperShaftSecurity.h"
#include "machine/USSKZ2/TraceChannel.h"

namespace USSKZ2 {

CInputPollerContext::CInputPollerContext(std::string inputName, CUpperShaftSecurity* security, OXF::OMThread* thread)
    : m_inputName(std::move(inputName)), m_thread(thread), m_security(security)
{
}

CInputPollerContext::~CInputPollerContext()
{
    if (m_poller == nullptr || m_poller->getState() == UHD::CInputPoller::EState::Deinitialized) return;
    UHD::evUHDDeinit end{SYMI::CConfirmationTokenPtr()};
    // The event lives on the stack, so its consumer must not delete it.
    end.setDeleteAfterConsume(false);
    m_poller->handleEventSynchronously(&end);
}

void CInputPollerContext::initialize(SYMI::CConfirmationTokenPtr token)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    // An absent input is no failure: the token is left alone and the stored level stays 1.
    if (!points->existsIOPoint(m_inputName)) return;
    IOPI::IDigitalInput* input = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint(m_inputName));
    if (input == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, m_inputName, " is not a digital input");
        token->fail();
        return;
    }
    input->startup();
    input->enable();
    m_poller = std::make_unique<UHD::CDigitalInputPoller>(kPollMs, this, input, m_thread);
    m_poller->init(token);
}

void CInputPollerContext::startPolling()
{
    if (m_poller != nullptr) m_poller->start();
}

void CInputPollerContext::deInit(SYMI::CConfirmationTokenPtr token)
{
    if (m_poller != nullptr) m_poller->deinit(std::move(token));
}

void CInputPollerContext::onInputChanged(std::int32_t level)
{
    // Stored before the security is told, so a guard that reads getLastLevel during the call sees
    // the new level.
    m_lastLevel = level;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::In, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)), " :", level);
    m_security->onInputChanged(this, level);
}

}  // namespace USSKZ2

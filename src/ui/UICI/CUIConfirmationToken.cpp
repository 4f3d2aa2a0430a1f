/*
 * Counts a token's holders and reports the end of its work from the destructor, which the last
 * release runs. A failure is only marked and passed on; the token lives until its count reaches 0.
 */
#include "ui/UICI/CUIConfirmationToken.h"

#include <atomic>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/Assertion.h"
#include "ui/UICI/IUIConfirmationCB.h"

namespace UICI {

IUIConfirmationCB::~IUIConfirmationCB() = default;

CUIConfirmationToken::CUIConfirmationToken(SYMI::CConfirmationTokenPtr systemToken, IUIConfirmationCB* callback)
    : m_systemToken(systemToken), m_callback(callback)
{
}

CUIConfirmationToken::CUIConfirmationToken(IUIConfirmationCB* callback) : m_callback(callback) {}

CUIConfirmationToken::CUIConfirmationToken(CUIConfirmationTokenPtr parent, IUIConfirmationCB* callback)
    : m_parent(parent), m_callback(callback)
{
}

CUIConfirmationToken::~CUIConfirmationToken()
{
    QEL_ASSERT(m_count == 0);
    if (!m_failed.load() && m_callback) m_callback->onUIConfirmDone();
    m_systemToken = nullptr;
    m_parent = nullptr;
}

void CUIConfirmationToken::addRef()
{
    OSSI::IOSServiceMGR::incrementCounter(&m_count);
}

void CUIConfirmationToken::release()
{
    // Other threads change the count at the same time: read as they write it.
    QEL_ASSERT(std::atomic_ref<std::uint16_t>(m_count).load() != 0);
    // Tests the returned count instead of reading m_count again, which another thread could change
    // in between.
    if (OSSI::IOSServiceMGR::decrementCounter(&m_count) == 0) delete this;
}

void CUIConfirmationToken::fail()
{
    // Set before the callback runs, so a last release made after it sends no onUIConfirmDone.
    m_failed = true;
    if (m_callback) m_callback->onUIConfirmFailed();
    if (!m_systemToken.isNull()) m_systemToken->fail();
}

}  // namespace UICI

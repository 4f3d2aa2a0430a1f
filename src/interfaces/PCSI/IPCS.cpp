/*
 * Keeps a strategy's life-cycle flags; initialising again clears started but leaves configured as
 * it was.
 */
#include "interfaces/PCSI/IPCS.h"

#include "framework/TCSI/Assertion.h"

namespace PCSI {

void IPCS::initialize(SYMI::CConfirmationTokenPtr)
{
    m_initialized = true;
    m_started = false;
    resetCalculation();
}

void IPCS::start()
{
    QEL_ASSERT(m_initialized && m_configured);
    m_started = true;
    resetCalculation();
}

}  // namespace PCSI

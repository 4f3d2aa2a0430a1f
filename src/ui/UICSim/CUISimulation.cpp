/*
 * Ties the fabric observer and the bobbin winder to the create and terminate steps, not to
 * construction and destruction.
 */
#include "ui/UICSim/CUISimulation.h"

#include "ui/UICSim/CSimFabricObserver.h"
#include "ui/UICSim/CUICSimBobbinWinder.h"

namespace UICSim {

CUISimulation::CUISimulation(OXF::OMThread* thread) : IUISubApp(thread) {}

// Defaulted here, where both owned classes are complete, as unique_ptr needs for deleting them.
CUISimulation::~CUISimulation() = default;

bool CUISimulation::create()
{
    m_fabricObserver = std::make_unique<CSimFabricObserver>();
    m_bobbinWinder = std::make_unique<CUICSimBobbinWinder>();
    return true;
}

void CUISimulation::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    // The children are started before the token is let go, so the confirmation cannot come ahead
    // of them.
    getChildren()->start();
    token = nullptr;
}

void CUISimulation::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    token = nullptr;
}

void CUISimulation::onTerminate()
{
    m_fabricObserver.reset();
    m_bobbinWinder.reset();
}

}  // namespace UICSim

/*
 * Creates the simulation application and its window, then forwards the life-cycle steps to the
 * application. Creation has to come first, since the later steps work through the two pointers it
 * sets. Initialise and prepare terminate wrap their token for the application, which carries the
 * step on from there.
 */
#include "ui/UICSimZorva/CUICSimZorvaMGR.h"

#include "ui/UICI/CUIConfirmationToken.h"
#include "ui/UICSim/CUISimulation.h"
#include "ui/UICSimZorva/CUIWinSimulation.h"
#include "ui/UUII/IUUIMGR.h"

namespace UICSimZorva {

CUICSimZorvaMGR::CUICSimZorvaMGR()
{
    setSubSystemInfo("CUICSimW6MGR", 1, 23, 45);
}

CUICSimZorvaMGR::~CUICSimZorvaMGR() = default;

void CUICSimZorvaMGR::doCreateSubSystem()
{
    m_simulation = new UICSim::CUISimulation(nullptr);
    m_simulation->create();
    m_window = new CUIWinSimulation(m_simulation);
}

bool CUICSimZorvaMGR::doResolveRelations()
{
    if (UUII::IUUIMGR::getThreadOwner() == nullptr || m_simulation == nullptr || m_window == nullptr) return false;
    const bool connected = m_simulation->connect();
    // createContent() stands on the left so that the window is installed even if connect() failed;
    // with the operands swapped, && would skip it.
    return m_window->createContent() && connected;
}

void CUICSimZorvaMGR::doInitialize(TokenPtr token)
{
    UUII::IUUIMGR* host = UUII::IUUIMGR::getThreadOwner();
    OXF::OMThread* thread = host != nullptr ? host->getWinThread() : nullptr;
    // The application must be running on the host's window thread before it is initialised. If
    // that cannot be done, the token is failed here, because it is not passed on.
    if (thread == nullptr || m_simulation == nullptr || !m_simulation->startOnThread(thread)) {
        token->fail();
        return;
    }
    m_simulation->initialize(UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(token, nullptr)));
}

void CUICSimZorvaMGR::doPrepareTerminate(TokenPtr token)
{
    if (m_simulation == nullptr) return;
    m_simulation->deinitialize(UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(token, nullptr)));
}

void CUICSimZorvaMGR::doStart()
{
    if (m_simulation != nullptr) m_simulation->start();
}

void CUICSimZorvaMGR::doTerminate()
{
    if (m_simulation != nullptr) m_simulation->terminate();
}

}  // namespace UICSimZorva

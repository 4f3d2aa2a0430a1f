/*
 * Joins the host window to the widget tree built from simulationScreen(). createContent() installs
 * this object as window manager, and onWindowCreated() later builds the tree and hangs its root
 * into the presentation manager. From then on getDisplayThing() answers with the inset panel found
 * in that tree.
 */
#include "ui/UICSimZorva/CUIWinSimulation.h"

#include "platform/peg/PegPresentationManager.h"
#include "ui/UICSim/CUISimActions.h"
#include "ui/UICSimZorva/CSimulatorProbe.h"
#include "ui/UICSimZorva/SimulationScreen.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UUII/IUUIMGR.h"

namespace UICSimZorva {

CUIWinSimulation::CUIWinSimulation(UICSim::CUISimulation* application) : CUISimWin(application) {}

CUIWinSimulation::~CUIWinSimulation()
{
    // The host is cleared only if this window is still the installed one, so a manager set since
    // then stays in place.
    UUII::IUUIMGR* host = UUII::IUUIMGR::findInstance();
    if (host != nullptr && host->getWindowManager() == this) host->setWindowManager(nullptr);
}

bool CUIWinSimulation::createContent()
{
    UUII::IUUIMGR* host = UUII::IUUIMGR::getThreadOwner();
    if (host != nullptr) host->setWindowManager(this);
    return true;
}

void CUIWinSimulation::getSize(std::int32_t& width, std::int32_t& height)
{
    width = kWidth;
    height = kHeight;
}

PegThing* CUIWinSimulation::getDisplayThing()
{
    if (m_displayPanel != nullptr) return m_displayPanel;
    return PegThing::Presentation();
}

void CUIWinSimulation::onWindowCreated()
{
    // A repeated call must not add a second tree. The root is stored only after a successful
    // build, so a failed attempt can be repeated.
    if (m_rootPanel != nullptr) return;
    PegPresentationManager* presentation = PegThing::Presentation();
    if (presentation == nullptr) return;
    UICZorva::screens::CBuiltScreen built = UICZorva::screens::buildTree(simulationScreen(), this);
    if (built.root == nullptr) return;
    m_displayPanel = dynamic_cast<UIF::CUIFPanel*>(built.find("inset"));
    m_rootPanel = built.root;
    presentation->Add(m_rootPanel);
    if (CSimulatorProbe::isEnabled()) m_probe = std::make_unique<CSimulatorProbe>();
}

bool CUIWinSimulation::onCloseRequested()
{
    // Only the person closes the host window: it ends the system.
    UICSim::CUISimActionTerminate::requestEnd("the simulator window was closed");
    return true;
}

void CUIWinSimulation::receive(const CCVI::CMsgCCVConditionItemViolated&) {}

}  // namespace UICSimZorva

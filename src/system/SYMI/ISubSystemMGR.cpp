/*
 * Supplies the default steps of a subsystem manager and picks the handler for a run mode.
 * doEnterRunMode stores the modes and passes the token to the handler; the defaults then lead,
 * through a token-only overload or through enterRunMode, to onRunModeEntered. No default keeps a
 * copy of the token, so a step without overrides is confirmed once the chain has returned and the
 * caller's copy is gone.
 */
#include "system/SYMI/ISubSystemMGR.h"

#include "framework/THM/CThreadMgr.h"
#include "system/SYMI/TraceChannel.h"

namespace SYMI {

ISubSystemMGR::ISubSystemMGR() = default;

ISubSystemMGR::~ISubSystemMGR()
{
    THM::CThreadMgr::instance().unregisterThreadOwner(this);
}

void ISubSystemMGR::registerWithThreadMgr()
{
    THM::CThreadMgr::instance().registerThreadOwner(this);
}

void ISubSystemMGR::setSubSystemInfo(std::string, std::int32_t, std::int32_t, std::int32_t) {}

void ISubSystemMGR::storeModes(ERunModes runMode, ESYMISubModes subMode)
{
    m_runMode.store(runMode);
    m_subMode.store(subMode);
}

void ISubSystemMGR::doEnterRunMode(ERunModes runMode, ESYMISubModes subMode, TokenPtr token)
{
    // Must come before the dispatch, because doEnterService reads the stored run mode: going from
    // ProductionTest to Service would otherwise still be reported as ProductionTest.
    storeModes(runMode, subMode);
    switch (runMode) {
    case Sewing: doEnterSewing(subMode, token); return;
    case Embroidery: doEnterEmbroidery(subMode, token); return;
    case Service: doEnterService(subMode, token); return;
    case Setup: doEnterSetup(subMode, token); return;
    case ProductionTest: doEnterProductionTest(subMode, token); return;
    case UICalibration: doEnterUICalibration(subMode, token); return;
    case StitchRegulator: doEnterStitchRegulator(subMode, token); return;
    case Serger: doEnterSerger(subMode, token); return;
    default: break;
    }
    // Confirming would report a mode entered that nobody entered.
    QEL_TRACE(SYMI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, getName(),
              ": no handler for run mode ", std::int32_t(runMode));
    token->fail();
}

void ISubSystemMGR::doCalibrate(TokenPtr) {}

void ISubSystemMGR::doDeactivate() {}

void ISubSystemMGR::doEnterEmbroidery(TokenPtr token)
{
    // This overload gets no modes, so it reads the stored pair, which the sub-mode overload sets
    // just before calling it.
    onRunModeEntered(getRunMode(), getSubMode(), token);
}

void ISubSystemMGR::doEnterEmbroidery(ESYMISubModes subMode, TokenPtr token)
{
    storeModes(Embroidery, subMode);
    doEnterEmbroidery(token);
}

void ISubSystemMGR::doEnterProductionTest(ESYMISubModes subMode, TokenPtr token)
{
    // Marks the run mode for doEnterService, which then passes ProductionTest on instead of
    // Service. The sub mode is not stored here; it travels as an argument.
    m_runMode.store(ProductionTest);
    doEnterService(subMode, token);
}

void ISubSystemMGR::doEnterSerger(ESYMISubModes subMode, TokenPtr token)
{
    storeModes(Serger, subMode);
    onRunModeEntered(Serger, subMode, token);
}

void ISubSystemMGR::doEnterService(ESYMISubModes subMode, TokenPtr token)
{
    // Serves two run modes, so an override of doEnterService also receives production tests unless
    // doEnterProductionTest is overridden as well.
    enterRunMode(getRunMode() == ProductionTest ? ProductionTest : Service, subMode, token);
}

void ISubSystemMGR::doEnterSetup(ESYMISubModes subMode, TokenPtr token)
{
    // Setup, Service and ProductionTest pass through enterRunMode, while the other modes go to
    // onRunModeEntered directly; an override of enterRunMode sees just these three by default.
    enterRunMode(Setup, subMode, token);
}

void ISubSystemMGR::doEnterSewing(TokenPtr token)
{
    onRunModeEntered(getRunMode(), getSubMode(), token);
}

void ISubSystemMGR::doEnterSewing(ESYMISubModes subMode, TokenPtr token)
{
    storeModes(Sewing, subMode);
    doEnterSewing(token);
}

void ISubSystemMGR::doEnterStitchRegulator(TokenPtr token)
{
    onRunModeEntered(getRunMode(), getSubMode(), token);
}

void ISubSystemMGR::doEnterStitchRegulator(ESYMISubModes subMode, TokenPtr token)
{
    storeModes(StitchRegulator, subMode);
    doEnterStitchRegulator(token);
}

void ISubSystemMGR::doEnterUICalibration(TokenPtr token)
{
    onRunModeEntered(getRunMode(), getSubMode(), token);
}

void ISubSystemMGR::doEnterUICalibration(ESYMISubModes subMode, TokenPtr token)
{
    storeModes(UICalibration, subMode);
    doEnterUICalibration(token);
}

void ISubSystemMGR::doPostCalibrate(TokenPtr) {}

void ISubSystemMGR::doPrepareModeChange(TokenPtr)
{
    // The token parameter lives until this call returns, so the plain hook finishes its work
    // before the step can be confirmed.
    doPrepareModeChange();
}

void ISubSystemMGR::doPrepareModeChange() {}

void ISubSystemMGR::doPrepareModeChange(ERunModes, ESYMISubModes, TokenPtr token)
{
    // The three overloads form a chain that drops first the modes, then the token, so a manager
    // can override the one with the arguments it needs. Overriding this one cuts off the other two
    // unless it calls them.
    doPrepareModeChange(token);
}

void ISubSystemMGR::doPrepareTerminate(TokenPtr) {}

void ISubSystemMGR::doStart() {}

void ISubSystemMGR::onFatalError() {}

void ISubSystemMGR::onSystemCalibrated() {}

void ISubSystemMGR::onSystemInitialized() {}

void ISubSystemMGR::onRunModeEntered(ERunModes, ESYMISubModes, TokenPtr) {}

void ISubSystemMGR::enterRunMode(ERunModes runMode, ESYMISubModes subMode, TokenPtr token)
{
    onRunModeEntered(runMode, subMode, token);
}

}  // namespace SYMI

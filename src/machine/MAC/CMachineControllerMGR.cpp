/*
 * Creates the machine controller's parts, passes the system manager's steps on to them and takes
 * them down again. The parts know each other through raw pointers, so the order of creation and
 * release matters. The start-up investigation may go earlier than the others, at doStart, which is
 * why later code tests its pointer first. Steps that concern other packages go out as messages
 * carrying the step's token.
 */
#include "machine/MAC/CMachineControllerMGR.h"

#include <cstdio>

#include "commands/CMDI/CCmdExecuter.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "machine/MAC/CChangeRunModeCB.h"
#include "machine/MAC/CMachineObserver.h"
#include "machine/MAC/CMaintenanceWatchDog.h"
#include "machine/MAC/Kibibytes.h"
#include "machine/MAC/CMessageBusClient.h"
#include "machine/MAC/CModeController.h"
#include "machine/MAC/CRotaryHookConfiguration.h"
#include "machine/MAC/CStartupModeInvestigator.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "system/SYM/CSystemMGR.h"
#include "system/VER/CVersionInfo.h"

namespace MAC {

namespace {

// These numbers are the parameter ids sent by publish. Each is given explicitly, so entries can be
// moved without changing an id.
enum EPublished : std::int32_t {
    kSoftwareVersion = 431,
    kSoftwareVersionText = 454,
    kBootloaderVersion = 455,
    kFlashSizeKb = 456,
    kFlashFreeSizeKb = 513,
    kRamSizeKb = 457,
    kSimulation = 532,
};

}  // namespace

CMachineControllerMGR::CMachineControllerMGR() = default;

CMachineControllerMGR::~CMachineControllerMGR() = default;

MACI::IMachineController* CMachineControllerMGR::getMachineController()
{
    return m_modeController.get();
}

bool CMachineControllerMGR::storeCounters()
{
    // Without an observer, before creation or after doTerminate, the answer is false.
    return m_observer && m_observer->storeCounters(true);
}

std::int32_t CMachineControllerMGR::versionNumber(std::uint32_t major, std::uint32_t minor, std::uint32_t patch)
{
    // Minor and patch take two decimal digits each: 2, 5, 13 gives 20000 + 500 + 13 = 20513. The
    // numbers stay distinct and in version order only while minor and patch are below 100.
    return static_cast<std::int32_t>(major * 10000 + minor * 100 + patch);
}

std::string CMachineControllerMGR::versionText(std::uint32_t major, std::uint32_t minor, std::uint32_t patch)
{
    char text[32];
    // Pads each part to at least two digits, so 2, 5, 13 gives "V02.05.13".
    std::snprintf(text, sizeof text, "V%02u.%02u.%02u", major, minor, patch);
    return text;
}

void CMachineControllerMGR::doCreateSubSystem()
{
    OXF::OMThread* thread = THMI::IThreadOwner::getThread();
    // The mode controller comes first because the bus client, the investigation and the mode
    // callback are all given its pointer. The bus client must in turn exist before the
    // investigation, which takes the address of its parameter set.
    m_modeController = std::make_unique<CModeController>(thread);
    m_busClient = std::make_unique<CMessageBusClient>(getName(), m_modeController.get(), thread);
    m_investigator = std::make_unique<CStartupModeInvestigator>(m_modeController.get(), &m_busClient->getParameterSet(), thread);
    m_observer = std::make_unique<CMachineObserver>(thread);
    m_changeRunModeCB = std::make_unique<CChangeRunModeCB>(m_modeController.get());
    m_watchDog = std::make_unique<CMaintenanceWatchDog>();
    // The bus client and the mode callback get a plain pointer while this manager keeps ownership,
    // so removeInvestigator has to clear both before the object goes.
    m_busClient->setStartupInvestigator(m_investigator.get());
    m_changeRunModeCB->setStartupInvestigator(m_investigator.get());
}

// All four are asked, also after a refusal.
bool CMachineControllerMGR::doResolveRelations()
{
    const bool bus = m_busClient->resolveRelations();
    const bool investigator = m_investigator->resolveRelations();
    const bool controller = m_modeController->resolveRelations();
    const bool observer = m_observer->resolveRelations();
    return bus && investigator && controller && observer;
}

bool CMachineControllerMGR::doReadConfiguration()
{
    // Each part reads its configuration even when an earlier one failed, as the results are
    // combined only at the end. The rotary-hook selection is applied regardless and has no say in
    // the result.
    const bool bus = m_busClient->readConfiguration();
    const bool controller = m_modeController->readConfiguration();
    const bool observer = m_observer->readConfiguration();
    const bool watchDog = m_watchDog->readConfiguration();
    CRotaryHookConfiguration::apply();
    return bus && controller && observer && watchDog;
}

void CMachineControllerMGR::doInitialize(TokenPtr token)
{
    m_modeController->initialize(token);
    m_busClient->initialize(token);
    m_investigator->initialize(token);
    m_observer->initialize(token);
}

void CMachineControllerMGR::doCalibrate(TokenPtr token)
{
    // The flag tells the two calibration steps apart: false here, true from doPostCalibrate.
    MACI::CMsgMACSystemDoCalibrate::CMsgMACSystemDoCalibrateSender::send(token, false);
}

void CMachineControllerMGR::doPostCalibrate(TokenPtr token)
{
    MACI::CMsgMACSystemDoCalibrate::CMsgMACSystemDoCalibrateSender::send(token, true);
}

void CMachineControllerMGR::onSystemInitialized()
{
    publishVersionAndPlatform();
    MSGI::IMsgChannel::startMessaging();
    CMDI::CCmdExecuter::executeAllScripts(startupScripts);
}

void CMachineControllerMGR::publishVersionAndPlatform()
{
    const VER::CVersionInfo& version = SYM::CSystemMGR::instance().getVersion();
    publish(kSoftwareVersion, new PARI::CVariant(versionNumber(version.getMajor(), version.getMinor(), version.getPatch())));
    publish(kSoftwareVersionText, new PARI::CVariant(versionText(version.getMajor(), version.getMinor(), version.getPatch())));
    // Without a file factory the boot loader version goes out as an empty text and both flash
    // sizes are computed from 0 bytes, so the same set of parameters is published either way.
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    publish(kBootloaderVersion, new PARI::CVariant(files != nullptr ? files->getBootloaderVersion() : std::string()));
    publish(kFlashSizeKb, new PARI::CVariant(kibibytes(files != nullptr ? files->getTotalBytes() : 0)));
    publish(kFlashFreeSizeKb, new PARI::CVariant(kibibytes(files != nullptr ? files->getFreeBytes() : 0)));
    // The call fills both figures, but only the total is published.
    std::uint32_t memory = 0;
    std::uint32_t used = 0;
    OSSI::IOSServiceMGR::getInstance().getMemoryUsage(memory, used);
    publish(kRamSizeKb, new PARI::CVariant(kibibytes(memory)));
    publish(kSimulation, new PARI::CVariant(true));
}

void CMachineControllerMGR::publish(std::int32_t id, PARI::CVariant* value)
{
    // The parameter is wrapped in a counted pointer, so it lives as long as a holder of the
    // message still refers to it.
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value)));
}

void CMachineControllerMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes, TokenPtr)
{
    m_observer->setRunMode(runMode);
}

void CMachineControllerMGR::doStart()
{
    // A pending touch calibration still needs the investigation, so it is kept and stays attached.
    // The null test covers a further start after it was removed.
    if (m_investigator && !m_investigator->isTouchCalibrationPending()) removeInvestigator();
    m_watchDog->check();
}

void CMachineControllerMGR::removeInvestigator()
{
    // Both users are detached before the object is destroyed; in the other order a callback could
    // reach a deleted investigation.
    m_changeRunModeCB->setStartupInvestigator(nullptr);
    m_busClient->setStartupInvestigator(nullptr);
    m_investigator.reset();
}

void CMachineControllerMGR::doPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token)
{
    MACI::CMsgMACPrepareModeChange::CMsgMACPrepareModeChangeSender::send(std::int32_t(runMode), std::int32_t(subMode), token);
}

// Start-up scripts still running are deleted while every package still serves them.
void CMachineControllerMGR::doPrepareTerminate(TokenPtr token)
{
    CMDI::CCmdExecuter::deleteAllOnCallingThread();
    // With no mode controller the subsystem was not created or is already terminated, so there is
    // nothing to prepare. Past this point the observer and bus client are used unchecked, as they
    // are created and released in the same steps.
    if (!m_modeController) return;
    if (m_investigator) m_investigator->deinitialize(token);
    m_observer->prepareTerminate(token);
    m_busClient->prepareTerminate(token);
    m_modeController->onSystemEnding();
}

void CMachineControllerMGR::doTerminate()
{
    m_observer.reset();
    // The mode callback must go before the mode controller, because its destructor clears its
    // entry there. The bus client also holds the controller's pointer and is released before it.
    m_changeRunModeCB.reset();
    m_busClient.reset();
    m_modeController.reset();
    m_watchDog.reset();
    m_investigator.reset();
}

}  // namespace MAC

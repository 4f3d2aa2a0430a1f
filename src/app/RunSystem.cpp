#include "app/RunSystem.h"

#include <atomic>
#include <string>

#include "commands/CCV/CCCVMGR.h"
#include "commands/CSI/CCommandScriptInterpreterMGR.h"
#include "emulator/PFE/CAccessoryEnd.h"
#include "emulator/PFE/CListenerMGR.h"
#include "emulator/PFE/CPlatformEmulatorMGR.h"
#include "emulator/PFGWin32/CPlatformEmulatorStandardGuiMGR.h"
#include "app/CConsoleTraceController.h"
#include "app/CStartFailureWindow.h"
#include "app/CThreadConfigurationFile.h"
#include "app/ClassRegistrations.h"
#include "app/TraceChannel.h"
#include "framework/MMU/CContainerPoolCollection.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OSSWin32/COSServiceMGR.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/ITraceController.h"
#include "framework/THM/CThreadMgr.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "io/IOP/CStandardIOPointLoader.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "io/KICS/CKeyInputControl.h"
#include "io/MIES/CManualIncrementEncoder.h"
#include "machine/ADX/CDataExchangeMGR.h"
#include "machine/ASL/CAutomaticStitchLengthMGR.h"
#include "machine/AUC/CAutomaticUpdateControllerMGR.h"
#include "machine/BCP/CBCPMGR.h"
#include "machine/DSS/CDisplaySnapShotMGR.h"
#include "machine/LTOZorva/CLowerThreadObserverMGR.h"
#include "machine/MAC/CMachineControllerMGR.h"
#include "machine/MSS/CManualSpeedSensorMGR.h"
#include "machine/PFPVX1/CPresserFootPressureMGR.h"
#include "machine/PFRPelmo2/CPFRecognitionMGR.h"
#include "machine/TTAVX1/CThreadingRegulationMGR.h"
#include "machine/UMS/CUpperMainShaftMGR.h"
#include "machine/USC/CUpperShaftControlMGR.h"
#include "machine/USSKZ2/CUpperShaftSecurityMGR.h"
#include "machine/VFM/CKeyCodeMap.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MGC/CMessageControllerMGR.h"
#include "messaging/SPDS/CSerialProtokollMGR.h"
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "parameters/PAC/CParameterControllerMGR.h"
#include "parameters/PARI/CParameterEEPromArchive.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "persistence/PLA/CPersistenceDevice.h"
#include "ui/UICSew/CSewStitchDevices.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDDWin32/CWin32FsDevice.h"
#include "platform/HeapUse.h"
#include "platform/Registry.h"
#include "system/EXM/CExmMGR.h"
#include "system/PDOKZ2/CPowerDownObserverMGR.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/EndReason.h"
#include "system/SYMI/RunModes.h"
#include "system/TCS/CTraceControlMGR.h"
#include "ui/UICSimZorva/CUICSimZorvaMGR.h"
#include "ui/UICZorva/CUICZorvaMGR.h"
#include "ui/UICZorva/screens/ScreenCheck.h"
#include "ui/UUII/CUUIDisplayWindow.h"
#include "ui/UUII/CUUIWinThreadHolder.h"
#include "ui/UUIWin32/CUUIWin32MGR.h"

namespace MAIN {

namespace {

// Constructs a subsystem manager, gives it its thread and hands it to its package's setter,
// which registers it with the system manager (the setter may take the package's interface).
template <class Manager, class Interface = Manager>
void addSubSystem(void (*setter)(Interface*))
{
    auto* manager = new Manager;
    manager->registerWithThreadMgr();
    setter(manager);
}

// The subsystem managers in their creation order, one line each: the manager's class, the
// package's interface where the setter takes that, and the package's setter.
void createSubSystemManagers()
{
    /*  1 */ addSubSystem<BCP::CBCPMGR>(&BCP::CBCPMGR::setInstance);
    /*  2 */ addSubSystem<CSI::CCommandScriptInterpreterMGR>(&CSI::CCommandScriptInterpreterMGR::setThreadOwner);
    /*  3 */ addSubSystem<DSS::CDisplaySnapShotMGR>(&DSS::CDisplaySnapShotMGR::setInstance);
    /*  4 */ addSubSystem<EXM::CExmMGR>(&EXMI::IExmMGR::setInstance);
    /*  5 */ addSubSystem<MGC::CMessageControllerMGR>(&MGC::CMessageControllerMGR::setInstance);
    /*  6 */ addSubSystem<MSB::CMsgBusMGR>(&MSBI::IMsgBusMGR::setInstance);
    /*  7 */ addSubSystem<PAC::CParameterControllerMGR>(&PAC::CParameterControllerMGR::setInstance);
    /*  8 */ addSubSystem<PFE::CListenerMGR>(&PFE::CListenerMGR::setThreadOwner);
    /*  9 */ addSubSystem<TCS::CTraceControlMGR, TCSI::ITraceControlMgr>(&TCSI::ITraceControlMgr::setInstance);
    /* 10 */ addSubSystem<SPDS::CSerialProtokollMGR, SPDI::ISerialProtokollMGR>(&SPDI::ISerialProtokollMGR::setInstance);
    /* 11 */ addSubSystem<ADX::CDataExchangeMGR, ADXI::IDataExchangeMGR>(&ADXI::IDataExchangeMGR::setInstance);
    /* 12 */ addSubSystem<AUC::CAutomaticUpdateControllerMGR, AUCI::IAutomaticUpdateControllerMGR>(&AUCI::IAutomaticUpdateControllerMGR::setInstance);
    /* 13 */ addSubSystem<CCV::CCCVMGR, CCVI::ICCVMGR>(&CCVI::ICCVMGR::setInstance);
    /* 14 */ addSubSystem<MAC::CMachineControllerMGR, MACI::IMachineControllerMGR>(&MACI::IMachineControllerMGR::setInstance);
    /* 15 */ addSubSystem<PLA::CPersistenceMGR>(&PLAI::IPersistenceMGR::registerSubSystem);
    /* 16 */ addSubSystem<ASL::CAutomaticStitchLengthMGR>(&ASL::CAutomaticStitchLengthMGR::setInstance);
    /* 17 */ addSubSystem<UMS::CUpperMainShaftMGR>(&UMS::CUpperMainShaftMGR::setInstance);
    /* 18 */ addSubSystem<PFPVX1::CPresserFootPressureMGR, PFPI::IPresserFootPressureMGR>(&PFPI::IPresserFootPressureMGR::setInstance);
    /* 19 */ addSubSystem<TTAVX1::CThreadingRegulationMGR, TTAI::IThreadTensionAdjustmentMGR>(&TTAI::IThreadTensionAdjustmentMGR::setInstance);
    /* 20 */ addSubSystem<MSSKZ2::CManualSpeedSensorMGR>(&MSSKZ2::CManualSpeedSensorMGR::setInstance);
    /* 21 */ addSubSystem<PDOKZ2::CPowerDownObserverMGR>(&PDOI::IPowerDownObserverMGR::setInstance);
    /* 22 */ addSubSystem<USSKZ2::CUpperShaftSecurityMGR>(&USSKZ2::CUpperShaftSecurityMGR::setInstance);
    /* 23 */ addSubSystem<KICS::CKeyInputControlMGR, KICI::IKeyInputControlMGR>(&KICI::IKeyInputControlMGR::setInstance);
    /* 24 */ addSubSystem<MIES::CManualIncrementEncoderMGR, MIEI::IManualIncrementEncoderMGR>(&MIEI::IManualIncrementEncoderMGR::setInstance);
    /* 25 */ addSubSystem<LTOZorva::CLowerThreadObserverMGR, LTOI::ILowerThreadObserverMGR>(&LTOI::ILowerThreadObserverMGR::setInstance);
    /* 26 */ addSubSystem<PFRPelmo2::CPFRecognitionMGR>(&PFRPelmo2::CPFRecognitionMGR::setInstance);
    /* 27 */ addSubSystem<UICSimZorva::CUICSimZorvaMGR>(&UICSimZorva::CUICSimZorvaMGR::setInstance);
    /* 28 */ addSubSystem<UICZorva::CUICZorvaMGR, UICI::IUICMGR>(&UICI::IUICMGR::setThreadOwner);
    /* 29 */ addSubSystem<UUIWin32::CUUIWin32MGR, UUII::IUUIMGR>(&UUII::IUUIMGR::setThreadOwner);
}

// The advice the window of a failed start shows.
std::string g_fatalAdvice;

void showStartFailure()
{
    CStartFailureWindow::show(g_fatalAdvice);
}

// Whether a port that cannot be opened ends the system (without a window), and whether one did.
bool g_endWhenUnreachable = false;
std::atomic<bool> g_unreachable{false};

// A port qel needs and could not open: what it is for, why, and the setting that moves it.
void sayUnreachable(const std::string& what, const std::string& where, const std::string& setting)
{
    QEL_TRACE(MAIN::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, what, " cannot open ", where,
              "; another program (another qel, say) holds that port: end it, or give this qel another port, ", setting);
}

// The console's word that the system runs, with the address PC tools connect to; or, when a port
// it needs is held by another program, that it cannot be reached (and, without a window, its end).
void sayStarted()
{
    // What the start-up freed goes back to the system.
    host::releaseFreeHeap();
    using namespace TCSI;
    bool unreachable = false;
    UCSWin32::CUCSWin32MGR* tcp = UCSWin32::CUCSWin32MGR::getInstance();
    const std::string address = tcp != nullptr ? tcp->getChannel().getAddress() + ":" +
                                                     std::to_string(tcp->getChannel().getPort())
                                               : std::string();
    if (tcp == nullptr || !tcp->getChannel().isListening()) {
        unreachable = true;
        const std::string why = tcp != nullptr ? tcp->getChannel().getListenError() : std::string();
        sayUnreachable("The PC link", address + (why.empty() ? "" : " (" + why + ")"),
                       "the registry value \"Port\" under [Software\\Halvorn\\Qel\\UCSWin32] "
                       "(docs/serial-protocol.md, \"Address and port\")");
    }
    for (const PFE::CAccessoryEnd::CNotListening& end : PFE::CAccessoryEnd::getEndsNotListening()) {
        unreachable = true;
        sayUnreachable("The accessory end of " + end.pointId, end.failure,
                       "the registry value \"Port\" under [Software\\Halvorn\\Qel\\PFE\\Accessory] "
                       "(docs/emulator.md, \"The accessory\")");
    }
    if (unreachable && g_endWhenUnreachable) {
        QEL_TRACE(MAIN::traceChannel(), Level::Error, Category::Default, "qel ends with exit code ",
                  exitPortUnavailable, ": it cannot be reached on the ports it needs");
        g_unreachable = true;
        SYM::noteEndReason("it cannot be reached on the ports it needs");
        SYM::CSystemMGR::requestTermination();
        return;
    }
    if (unreachable) {
        QEL_TRACE(MAIN::traceChannel(), Level::Info, Category::Default,
                  "qel runs in its window, but not on every port it needs (the lines above say which; the PC link "
                  "tries its port again each second); SIGINT (Ctrl+C) or SIGTERM ends it");
        return;
    }
    QEL_TRACE(MAIN::traceChannel(), Level::Info, Category::Default, "qel is up: PC tools connect to ", address,
              "; SIGINT (Ctrl+C) or SIGTERM ends it");
}

// The console's line for each mode the machine enters: "mode Sewing::Default".
void sayMode(std::int32_t runMode, std::int32_t subMode)
{
    const char* run = SYMI::getRunModeText(runMode);
    const char* sub = SYMI::getSubModeText(subMode);
    QEL_TRACE(MAIN::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "mode ",
              run != nullptr ? std::string(run) : std::to_string(runMode), "::",
              sub != nullptr ? std::string(sub) : std::to_string(subMode));
}

// Before the framework: the port rule and, where asked, the window a failed start shows.
void prepareStartFailure(const CSystemSettings& settings)
{
    g_endWhenUnreachable = settings.endWhenUnreachable;
    g_unreachable = false;
    if (settings.showStartFailure) {
        g_fatalAdvice = settings.fatalAdvice;
        CStartFailureWindow::listen();
        SYM::CSystemMGR::setStartFailedHook(&showStartFailure);
    }
}

// 2. The OS service manager. Until the trace control manager exists, trace lines go to the
// console through the entry's controller; true when they do.
bool createOSServices()
{
    OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
    const bool consoleTrace = TCSI::getTraceController() == nullptr;
    if (consoleTrace) TCSI::setTraceController(&CConsoleTraceController::instance());
    return consoleTrace;
}

// The console's lines on the data folder and the registry file (and the registry's unreadable lines).
void sayFolders(const CSystemSettings& settings)
{
    QEL_TRACE(MAIN::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "data folder ",
              settings.dataFolder.string());
    QEL_TRACE(MAIN::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "registry file ",
              host::currentUserRegistry().file().string());
    if (const std::size_t unreadable = host::currentUserRegistry().unreadableLines(); unreadable != 0) {
        QEL_TRACE(MAIN::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "the registry file ",
                  host::currentUserRegistry().file().string(), " has ", static_cast<std::uint32_t>(unreadable),
                  unreadable == 1 ? " line that cannot be read and is" : " lines that cannot be read and are", " left out");
    }
}

void createWindowThreadAndClasses()
{
    // 3. The window-thread holder. 4 (and every later group of registrations): the classes
    // created by name.
    THMI::IWinThread::setInstance(new UUII::CUUIWinThreadHolder);
    // The display the snapshot service copies.
    DSSI::IDisplayWindow::setInstance(&UUII::CUUIDisplayWindow::ofThreadOwner());
    registerClasses();
    // The screen descriptions and the message names they send, checked once (Error lines).
    UICZorva::screens::checkScreenDescriptions();
}

void createDevicesAndEmulator()
{
    // 8. The I/O-point manager. 10: the run-control manager (never deleted).
    IOPMgr::CIOPointMGR::create();
    USCI::IUpperShaftControlMGR::setInstance(new USC::CUpperShaftControlMGR);
    // 12. The device manager and the EEPROM device (which finds its IIC point when the
    // emulator has registered it).
    SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
    // The keeper of the EEPROM parameters, made when parameter values are first streamed.
    PARI::CParameterEEPromArchive::install();
    // 13. Class registrations and the emulator's item display (only with "DisplayItems" on);
    // the observables; the emulator's manager, which returns once every point of the
    // namespace is registered; the message timers; the strategies (not built yet); the folder devices of the
    // memory card and the persistence devices; the container pools.
    PFGWin32::CPlatformEmulatorStandardGuiMGR::create();
    TCSI::CObservablesAdmin::create();
    PFE::CPlatformEmulatorMGR::create();
    MSGI::CTimerCBMgr::initialize();
    SDDWin32::CWin32FsDevice::createDevices();
    PLA::CPersistenceDevice::createDevices();
    UICSew::CSewStitchDevice::createDevices();
    MMU::CContainerPoolCollection::createPools();
}

void createSystemManagers()
{
    // 14. The standard I/O-point loader; the TCP channel manager; the system manager, whose
    // first events wait for the framework main thread.
    IOP::CStandardIOPointLoader::create();
    UCSWin32::CUCSWin32MGR::create();
    SYM::CSystemMGR::create();
    // 15. The subsystem managers.
    createSubSystemManagers();
    SYM::CSystemMGR::setStartedHook(&sayStarted);
    MACI::CMsgMACSystemModeChanged::setModeHook(&sayMode);
}

// After the system manager's end: the hooks off, the failure window closed, the run control's end.
void endRun()
{
    SYM::CSystemMGR::setStartedHook(nullptr);
    SYM::CSystemMGR::setStartFailedHook(nullptr);
    CStartFailureWindow::close();
    MACI::CMsgMACSystemModeChanged::setModeHook(nullptr);
    if (auto* runControl = dynamic_cast<USC::CUpperShaftControlMGR*>(USCI::IUpperShaftControlMGR::getInstance())) {
        runControl->endOfProcess();
    }
}

// The tear-down, in its own order; the entry's console controller goes if it is still the one.
void tearDownSystem(bool consoleTrace)
{
    // 1. The TCP channel manager (the serial protocol gave its channel back when it ended).
    // 2. The I/O-point loader.
    UCSWin32::CUCSWin32MGR::destroy();
    IOP::CStandardIOPointLoader::destroy();
    // 3. The container pools.
    MMU::CContainerPoolCollection::deletePools();
    // 4. The persistence devices and the folder devices. 5. The emulator's manager. 6. The
    // key-code map.
    UICSew::CSewStitchDevice::destroyDevices();
    PLA::CPersistenceDevice::destroyDevices();
    SDDWin32::CWin32FsDevice::destroyDevices();
    PFE::CPlatformEmulatorMGR::destroy();
    VFM::CKeyCodeMap::destroyInstance();
    // 7. The observables. 8: the emulator item display.
    TCSI::CObservablesAdmin::destroy();
    PFGWin32::CPlatformEmulatorStandardGuiMGR::destroy();
    // 9. The EEPROM parameter keeper, the EEPROM device, then the device manager.
    PARI::CParameterEEPromArchive::uninstall();
    SDDI::IEepromDevice::deleteInstance();
    SDDI::IDeviceMGR::deleteInstance();
    // 10. The thread manager.
    THM::CThreadMgr::destroy();
    // 11. The file-access factory.
    FSAI::IAbstractFactory::deleteInstance();
    // 12. The window thread. 13. The OS service manager.
    THMI::IWinThread::endInstance();
    OSSI::IOSServiceMGR::deleteInstance();
    // 14. The framework.
    OXF::cleanup();
    if (consoleTrace && TCSI::getTraceController() == &CConsoleTraceController::instance()) {
        TCSI::setTraceController(nullptr);
    }
}

}  // namespace

// Each step names its place in the whole order; steps of objects not built yet are marked so.
int runSystem(const CSystemSettings& settings)
{
    prepareStartFailure(settings);
    // 1. The framework: 10 ms tick, at most 100 timers, real time.
    const auto initFramework = settings.initFramework ? settings.initFramework : &OXF::init;
    if (!initFramework(10, 100, true)) return 1;
    const bool consoleTrace = createOSServices();
    sayFolders(settings);
    createWindowThreadAndClasses();
    // 5. The file-access factory, rooted at the data folder.
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(settings.dataFolder));
    // 6. The thread manager: names this thread "Main" and reads the thread configuration (which
    // lives to the end of the run).
    CThreadConfigurationFile threadConfiguration;
    THM::CThreadMgr::create(&threadConfiguration);
    createDevicesAndEmulator();
    createSystemManagers();
    // 16. The framework main thread: from here on the system manager runs.
    OXF::start(true, 0);
    // 17. Until the system manager has ended the system.
    SYM::CSystemMGR::runUntilTerminated();
    endRun();
    tearDownSystem(consoleTrace);
    if (SYM::CSystemMGR::hasFatalErrorOccurred()) return exitAfterFatalError;
    return g_unreachable ? exitPortUnavailable : 0;
}

}  // namespace MAIN


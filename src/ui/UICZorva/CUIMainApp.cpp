/*
 * Builds the display application's objects, carries them through start-up and shutdown, and passes
 * run modes, parameter changes and the system-initialised message on to them. Creation makes the
 * sub-applications, models and windows; loading, connecting and thread start then go through the
 * base class and the sub-application container in turn. Initialisation subscribes to three
 * parameters and replays their last values through the handler that later changes also reach. Run
 * mode and sub-mode decide which sub-application is chosen and whether two models are enabled.
 * Termination deletes the windows before the models they were built on.
 */
#include "ui/UICZorva/CUIMainApp.h"

#include <algorithm>
#include <string>

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIClock.h"
#include "ui/UICUtil/CUIModelAutoSaveParams.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelMaindriveRunning.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "ui/UICUtil/CUIMsgBusMsgBox.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/CUIFunction.h"
#include "ui/UICZorva/CUIModelActiveHandleType.h"
#include "ui/UICZorva/HandleKeyFunctions.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICZorva/CUIActionContextHelp.h"
#include "ui/UICZorva/CUIActionLockedKey.h"
#include "ui/UICZorva/CUISubAppKMT.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/CUIWinClock.h"
#include "ui/UICZorva/CUIWinModelWindows.h"
#include "ui/UICZorva/CUIWinMsgBox.h"
#include "ui/UICZorva/CUIWinSystemMode.h"
#include "ui/UICZorva/CUIWinWelcome.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/MainDisplaySize.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

namespace UICZorva {

namespace {

// The sub-modes whose pages the system-mode window shows by itself, in the order flagged.
// ThreadNeedle (146) is flagged too, so that its threading animation is shown; ThreadRegulator
// (145) has no card and shows the wallpaper.
constexpr std::int32_t kSystemModeWindowSubModes[] = {145, 146, 151, 152, 158, 159, 104};
// The sub-modes that keep the sewing sub-application in any run mode.
constexpr std::int32_t kSewingSubModes[] = {5, 6, 91, 131, 132};
// The bobbin-winder tests of the service mode, in which its window stays away.
constexpr std::int32_t kBobbinWinderTestSubModes[] = {45, 64, 84};

// The array is taken by reference so that N is deduced from the table itself, and a list can grow
// without a separate count to keep in step.
template <std::size_t N>
bool mainAppListHas(std::int32_t value, const std::int32_t (&values)[N])
{
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// A null value gives an empty text and a string value is returned as it stands; other kinds are
// converted through the local buffer.
std::string mainAppParameterText(const PARI::CVariant* value)
{
    if (value == nullptr) return {};
    if (value->isString()) return value->getString();
    std::string text;
    return PARI::CVariant::toString(value, text);
}

// A start-up that fails before the initialise step leaves the application on the framework's
// main thread, where its terminate request is never taken: it is never deleted. Its settings
// go at the exit of the process, before the pools their parameters came from.
struct CMainAppExitReaper {
    // The cast gives null for a null instance as well as for one of another type, and then nothing
    // is done.
    ~CMainAppExitReaper()
    {
        if (auto* app = dynamic_cast<CUIMainApp*>(UICI::IUIMainApp::getInstance())) app->dropSettingsAtExit();
    }
};

}  // namespace

// The base gets no thread at this point; startOnThread supplies it later.
CUIMainApp::CUIMainApp() : IUIMainApp(nullptr) {}

// Touches nothing but the settings. Resetting an empty pointer has no effect, so this may also run
// after onTerminate.
void CUIMainApp::dropSettingsAtExit()
{
    m_settings.reset();
}

CUIMainApp::~CUIMainApp()
{
    // Normally gone at terminate; an application that never ran lets its own parts go here
    // (the children container terminates its things as it goes).
    delete m_conditionsWindow;
    delete m_exceptionsWindow;
    delete m_maintenanceWindow;
    delete m_bobbinWinderWindow;
    delete m_welcome;
    delete m_systemMode;
    if (m_clockWindow != nullptr) m_clockWindow->hide();
    // Null after an ordinary deinitialisation; otherwise the reference taken in onInitialize is
    // given back here.
    if (m_autoSave != nullptr) m_autoSave->release();
    // The windows deleted above were built on models in this container, so the models may end only
    // after them.
    if (hasChildren()) getChildren()->terminate();
    delete m_bitmapFactory;
    delete m_styleFactory;
    delete m_clock;
    delete m_fonts;
}

// Within this method each model is made and added to the children before the window that takes it
// as an argument. When a container fails to create, the objects made so far stay in their members
// until onTerminate or the destructor removes them.
bool CUIMainApp::create()
{
    setMainDisplaySize();
    m_settings = std::make_unique<PARI::CPublicParamSetPacker>(kSettings);
    // A local static is constructed on the first pass only. Statics are destroyed in reverse order
    // of construction, so this one goes before any static object that making the settings brought
    // into being.
    static CMainAppExitReaper reaper;
    m_fonts = new CVX2Fonts;
    m_styleFactory = new UICUtil::CUIVisualStyleFactory;
    m_clock = new UICUtil::CUIClock;

    m_kmt = new CUISubAppKMT(nullptr);
    m_subApps.addThing(m_kmt);
    m_setup = new CUISubAppSetup(nullptr);
    m_subApps.addThing(m_setup);
    m_service = new CUISubAppService(nullptr);
    m_subApps.addThing(m_service);

    UICI::CUIThingContainer* children = getChildren();
    m_audio = new UICUtil::CUIAudioOutputDevice(nullptr);
    children->addThing(m_audio);
    m_bitmapFactory = new UICUtil::CUIBitmapStreamFactory;
    children->addThing(m_bitmapFactory);
    m_actionDelegator = new UICUtil::CUIVFMActionDelegator(nullptr);
    children->addThing(m_actionDelegator);
    m_conditions = new UICUtil::CUIModelViolatedConditions(nullptr);
    children->addThing(m_conditions);
    m_conditionsWindow = new CUIWinViolatedConditions(m_conditions);
    m_exceptions = new UICUtil::CUIModelExceptions(nullptr);
    children->addThing(m_exceptions);
    m_exceptionsWindow = new CUIWinExceptions(m_exceptions);
    m_maintenance = new UICUtil::CUIModelMaintenance;
    children->addThing(m_maintenance);
    m_maintenanceWindow = new CUIWinMaintenance(m_maintenance);
    m_bobbinWinder = new UICUtil::CUIModelBobbinWinderSpeed(nullptr);
    children->addThing(m_bobbinWinder);
    m_bobbinWinderWindow = new CUIWinBobbinWinderSpeed(m_bobbinWinder);
    m_messageBoxes = new UICUtil::CUIMsgBusMsgBox(nullptr);
    children->addThing(m_messageBoxes);

    m_welcome = new CUIWinWelcome;
    m_clockWindow = new CUIWinClock;
    m_systemMode = new CUIWinSystemMode;
    for (std::int32_t subMode : kSystemModeWindowSubModes) m_systemMode->setSubModeFlag(subMode, true);

    // If the sub-applications fail, the children are not created at all and the caller gets false.
    return m_subApps.create() && children->create();
}

// The settings are loaded ahead of the base class and the sub-applications, and a failure skips
// both of those. A missing settings object counts as success.
bool CUIMainApp::loadParameters()
{
    const bool settings = m_settings == nullptr || m_settings->load();
    return settings && IUIMainApp::loadParameters() && m_subApps.loadParameters();
}

// The sub-applications are connected only once the base has succeeded.
bool CUIMainApp::connect()
{
    return IUIMainApp::connect() && m_subApps.connect();
}

bool CUIMainApp::startOnThread(OXF::OMThread* thread)
{
    return IUIMainApp::startOnThread(thread) && m_subApps.startOnThread(thread);
}

// Does nothing without a welcome window, so callers need no check of their own. The trace reads
// the status back from the window and so shows what the window holds, not what was asked for.
void CUIMainApp::setWelcomeStatus(std::int32_t status)
{
    if (m_welcome == nullptr) return;
    m_welcome->setAppStatus(status);
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Welcome status ", m_welcome->getAppStatus());
}

// May run again after a deinitialisation: the auto-save model, the programmable functions and the
// handle-type model are made only when absent, while the help and locked-key bindings are removed
// and added anew.
void CUIMainApp::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    setAccepting(kSystemInitializedKind, true);
    if (m_welcome != nullptr) {
        setWelcomeStatus(1);
        m_welcome->showOn(UICUtil::currentWindow());
    }
    using Receiver = PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver;
    // Subscribing comes before the last values are read at the end of this method, so that a
    // change announced between the two steps is not missed.
    Receiver::subscribe(kWelcomeTextParameter, true);
    Receiver::subscribe(kContrastParameter, true);
    Receiver::subscribe(kKmtNeedleStopUpParameter, true);
    // The boxes get their delegator before the factory for them is installed; onDeinitialize takes
    // the two back in reverse order.
    CUIWinMsgBox::setActionDelegator(m_actionDelegator);
    UICUtil::IUIWinMsgBox::IFactory::setInstance(new CUIWinMsgBox::CFactory);
    if (m_autoSave == nullptr) {
        m_autoSave = new UICUtil::CUIModelAutoSaveParams;
        m_autoSave->addRef();
    }
    // The token is moved away here and must not be used further down.
    getChildren()->initialize(std::move(token));
    // Context help is the starting choice. If parameter 259 already reads "DEBUG", the replay at
    // the end rebinds the key to the machine-state page.
    bindHelpFunction(false);
    if (m_actionDelegator != nullptr && m_systemMode != nullptr) {
        // Removing first keeps a repeated initialisation from adding a second action for the same
        // function.
        m_actionDelegator->removeActionDelegator(CUIActionLockedKey::kFunction);
        m_actionDelegator->addActionDelegator(CUIActionLockedKey::kFunction, new CUIActionLockedKey(*m_systemMode));
    }
    if (programmableFunctions().empty()) installProgrammableFunctions(OXF::OMReactive::getThread());
    if (CUIModelActiveHandleType::getInstance() == nullptr) CUIModelActiveHandleType::create(OXF::OMReactive::getThread());
    if (m_actionDelegator != nullptr) bindHandleKeys(*m_actionDelegator);
    // The settings were announced at the configuration step, before the subscription: they
    // count as they stand.
    for (std::int32_t id : {kWelcomeTextParameter, kContrastParameter, kKmtNeedleStopUpParameter}) {
        const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
        // A parameter without a last value is skipped and takes effect with its next change.
        if (!last.isNull()) handleParameter(*last.get());
    }
}

// The old binding goes first, so that the function has one action at a time. The machine-state
// page comes from the system-mode window; without that window even a debug request gets the
// context help.
void CUIMainApp::bindHelpFunction(bool debug)
{
    if (m_actionDelegator == nullptr) return;
    m_actionDelegator->removeActionDelegator(kHelpFunction);
    if (debug && m_systemMode != nullptr) {
        m_actionDelegator->addActionDelegator(kHelpFunction, m_systemMode->getActionShowMachineState());
    } else {
        m_actionDelegator->addActionDelegator(kHelpFunction, new CUIActionContextHelp);
    }
}

void CUIMainApp::onStart()
{
    // The first start finds another status and sets 3; later starts skip the release of the
    // pictures for as long as the status stays 3.
    if (m_welcome != nullptr && m_welcome->getAppStatus() != 3) {
        setWelcomeStatus(3);
        UIF::CUIFLoadableBitmapProvider::freeAll();
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Loaded pictures released");
    }
    getChildren()->start();
    IUIMainApp::onStart();
}

// The sub-mode is looked at before the run mode, so sub-mode 91 gives sewing even in run mode 4. A
// run mode outside 0 to 6 gives null unless the sub-mode has already decided.
UICI::IUISubApp* CUIMainApp::selectSubApp(std::int32_t runMode, std::int32_t subMode)
{
    if (mainAppListHas(subMode, kSewingSubModes)) return m_kmt;
    switch (runMode) {
    case 0:
    case 1:
    case 6: return m_kmt;
    case 2:
        // The answer depends on what is active now: run mode 2 with sub-mode 45 keeps sewing if it
        // has the display, but gives service if another sub-application has it. Sub-modes 0 and 1
        // lead to service in both cases.
        if (m_kmt != nullptr && getActiveSubApp() == m_kmt && subMode != 0 && subMode != 1) return m_kmt;
        return m_service;
    case 3:
    case 5: return m_setup;
    case 4: return m_service;
    default: return nullptr;
    }
}

void CUIMainApp::onLanguageUndefined()
{
    // Traced first, because the box below holds this call until it is closed.
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "No language chosen: ", kInitialUserSetupText);
    UICUtil::IUIWinMsgBox::execute(kInitialUserSetupBox, kInitialUserSetupText, nullptr, nullptr);
}

// The base class makes the change first and takes the token; the models are switched afterwards.
// Run mode 2 with sub-mode 0 enables the bobbin winder but not maintenance, run mode 2 with
// sub-mode 64 disables both, and so does run mode 5.
void CUIMainApp::enterRunMode(std::int32_t runMode, std::int32_t subMode, UICI::CUIConfirmationTokenPtr token)
{
    IUIMainApp::enterRunMode(runMode, subMode, std::move(token));
    const bool sewingModes = runMode == 0 || runMode == 1 || runMode == 3 || runMode == 6;
    if (m_bobbinWinder != nullptr) {
        m_bobbinWinder->setEnabled(sewingModes || (runMode == 2 && !mainAppListHas(subMode, kBobbinWinderTestSubModes)));
    }
    if (m_maintenance != nullptr) m_maintenance->setEnabled(sewingModes);
}

// An empty text, or no welcome window to show one in, leads straight to the request for the
// initial mode. If the manager or its bus is null, no request goes out.
void CUIMainApp::onMsgSystemInitialized(const MSBI::CMsgSystemInitialized& message)
{
    if (message.getText().empty() || m_welcome == nullptr) {
        setWelcomeStatus(1);
        MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
        MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr;
        if (bus != nullptr) bus->send(new MSBI::CMsgEnterInitialMode);
        return;
    }
    // The text is in place before the status is set. No initial-mode request is sent on this path.
    m_welcome->setStatusText(message.getText().c_str());
    setWelcomeStatus(1);
}

void CUIMainApp::applyContrast(const PARI::CParameter& parameter)
{
    PegScreen* screen = PegThing::Screen();
    const PARI::CVariant* current = parameter.getValue(PARI::CParameter::Temp, true);
    const PARI::CVariant* fullScale = parameter.getValue(PARI::CParameter::Default, false);
    // A missing screen, a missing value or a value that is not scalar leaves the contrast as it
    // was.
    if (screen == nullptr || current == nullptr || fullScale == nullptr || !current->isScalar() || !fullScale->isScalar()) return;
    const std::int64_t d = fullScale->getLong();
    // Zero cannot serve as the divisor below, so the contrast stays unchanged.
    if (d == 0) return;
    // Outside values (a current value beyond DEFAULT) stay within the screen's range.
    const std::int64_t level = std::clamp<std::int64_t>(std::int64_t(current->getLong()) * 100 / d, 0, 100);
    // With a full scale of 60, a current value of 30 gives 30 * 100 / 60 = 50, while 80 gives 133
    // and is clamped to 100. The product is formed in 64 bits so that a large value does not
    // overflow, and the division drops the fraction.
    screen->SetContrast(static_cast<int>(level));
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Display contrast ", static_cast<std::int32_t>(level));
}

void CUIMainApp::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (!parameter.isNull()) handleParameter(*parameter.get());
}

// Shared by receive and by the replay in onInitialize, so old and new values have the same effect.
void CUIMainApp::handleParameter(const PARI::CParameter& parameter)
{
    const PARI::CVariant* value = parameter.getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) return;
    switch (parameter.getId()) {
    case kContrastParameter: applyContrast(parameter); break;
    // The comparison is exact, so "debug" in small letters gives the context help. A change to any
    // other text also takes the machine-state page off the key again.
    case kWelcomeTextParameter: bindHelpFunction(mainAppParameterText(value) == "DEBUG"); break;
    case kKmtNeedleStopUpParameter:
        // Here 39 is a parameter id; it merely shares its number with the help function. A value
        // that is not scalar is not forwarded.
        if (value->isScalar()) sendBool(kNeedleStopUpParameter, value->getBool());
        break;
    default: break;
    }
}

// The children go first, while the message-box factory and its delegator are still in place. The
// base needs the token as well, so it is moved only in the last call.
void CUIMainApp::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    getChildren()->deinitialize(token);
    UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
    CUIWinMsgBox::setActionDelegator(nullptr);
    // Saves what is still unsaved.
    if (m_autoSave != nullptr) m_autoSave->release();
    // Cleared so that the destructor does not release it a second time and a later initialisation
    // makes a new model.
    m_autoSave = nullptr;
    IUIMainApp::onDeinitialize(std::move(token));
}

// Takes the parts down from the outside in: windows, sub-applications, children with their models,
// then the fonts and styles. Every pointer deleted here is also set to null, so the destructor
// that runs later does not delete it again.
void CUIMainApp::onTerminate()
{
    clearProgrammableFunctions();
    CUIModelActiveHandleType::destroy();
    if (m_welcome != nullptr) {
        m_welcome->close();
        delete m_welcome;
        m_welcome = nullptr;
    }
    delete m_conditionsWindow;
    m_conditionsWindow = nullptr;
    delete m_exceptionsWindow;
    m_exceptionsWindow = nullptr;
    delete m_maintenanceWindow;
    m_maintenanceWindow = nullptr;
    delete m_bobbinWinderWindow;
    m_bobbinWinderWindow = nullptr;
    delete m_systemMode;
    m_systemMode = nullptr;
    // Hiding gives up the owner's reference, which deletes the popup.
    if (m_clockWindow != nullptr) m_clockWindow->hide();
    // The window may be gone after hide, so the pointer is dropped at once.
    m_clockWindow = nullptr;
    m_subApps.terminate();
    getChildren()->terminate();
    // Its receiver belongs to the window thread, which ends with the UI.
    UICUtil::CUIModelMaindriveRunning::destroyInstance();
    // The one child that does not end itself when terminated.
    delete m_bitmapFactory;
    m_bitmapFactory = nullptr;
    delete m_styleFactory;
    m_styleFactory = nullptr;
    delete m_clock;
    m_clock = nullptr;
    delete m_fonts;
    m_fonts = nullptr;
    // After this the exit-time call to dropSettingsAtExit finds an empty pointer.
    m_settings.reset();
}

}  // namespace UICZorva

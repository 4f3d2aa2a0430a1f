#include "ui/UICZorva/CUIMainApp.h"

#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIClock.h"
#include "ui/UICUtil/CUIModelAutoSaveParams.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "ui/UICUtil/CUIMsgBusMsgBox.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CUIWinModelWindows.h"
#include "ui/UICZorva/CUIWinMsgBox.h"
#include "ui/UICZorva/CUIWinSystemMode.h"
#include "ui/UICZorva/MainDisplaySize.h"

namespace UICZorva {

namespace {

constexpr std::int32_t kHelpFunction = 39;
// The sub-modes whose pages the system-mode window shows by itself.
constexpr std::int32_t kSystemModeWindowSubModes[] = {145, 151, 152, 158, 159, 104};

}  // namespace

// Function 39 toggles the machine-state page while the welcome text is "DEBUG"; binds anew at
// every announcement of the text.
class CUIMainApp::CDebugBinding : public UIF::CUIFModelCB {
public:
    CDebugBinding(UICUtil::CUIVFMActionDelegator& delegator, CUIWinSystemMode& window)
        : m_delegator(delegator), m_window(window), m_debug(UICI::IUIWinAdapter::newDebugVisibleModel())
    {
        m_debug->attach(this);
    }
    ~CDebugBinding() override { m_debug->detach(this); }
    void onModelChanged() override { bind(); }
    void bind()
    {
        m_delegator.removeActionDelegator(kHelpFunction);
        if (m_debug->isVisible()) m_delegator.addActionDelegator(kHelpFunction, m_window.getActionShowMachineState());
    }

private:
    UICUtil::CUIVFMActionDelegator& m_delegator;
    CUIWinSystemMode& m_window;
    MMU::CRcPtr<UICI::IUIWinAdapter::CUIModelCheatVisible> m_debug;
};

CUIMainApp::CUIMainApp() : IUIMainApp(nullptr)
{
    setMainDisplaySize();
}

bool CUIMainApp::create()
{
    m_maintenance = new UICUtil::CUIModelMaintenance;
    m_bobbinWinder = new UICUtil::CUIModelBobbinWinderSpeed(nullptr);
    getChildren()->addThing(m_maintenance);
    getChildren()->addThing(m_bobbinWinder);
    m_exceptions = new UICUtil::CUIModelExceptions(nullptr);
    m_conditions = new UICUtil::CUIModelViolatedConditions(nullptr);
    getChildren()->addThing(m_exceptions);
    getChildren()->addThing(m_conditions);
    m_messageBoxes = new UICUtil::CUIMsgBusMsgBox(nullptr);
    getChildren()->addThing(m_messageBoxes);
    m_audio = new UICUtil::CUIAudioOutputDevice(nullptr);
    getChildren()->addThing(m_audio);
    m_actionDelegator = new UICUtil::CUIVFMActionDelegator(nullptr);
    getChildren()->addThing(m_actionDelegator);
    UICUtil::IUIWinMsgBox::IFactory::setInstance(new CUIWinMsgBox::CFactory);
    const bool created = getChildren()->create();
    m_windows.emplace_back(new CUIWinMaintenance(m_maintenance));
    m_windows.emplace_back(new CUIWinBobbinWinderSpeed(m_bobbinWinder));
    m_windows.emplace_back(new CUIWinExceptions(m_exceptions));
    m_windows.emplace_back(new CUIWinViolatedConditions(m_conditions));
    return created;
}

void CUIMainApp::onStart()
{
    IUIMainApp::onStart();
    if (m_messageBoxes != nullptr) m_messageBoxes->start();
    if (m_audio != nullptr) m_audio->start();
}

CUIMainApp::~CUIMainApp()
{
    m_windows.clear();
    if (hasChildren()) getChildren()->terminate();
    delete m_debugBinding;
    delete m_systemMode;
    delete m_clock;
    delete m_bitmapFactory;
    delete m_styleFactory;
}

void CUIMainApp::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    if (m_bitmapFactory == nullptr) {
        m_styleFactory = new UICUtil::CUIVisualStyleFactory;
        m_bitmapFactory = new UICUtil::CUIBitmapStreamFactory;
        getChildren()->addThing(m_bitmapFactory);
        m_bitmapFactory->create();
        m_systemMode = new CUIWinSystemMode;
        for (std::int32_t subMode : kSystemModeWindowSubModes) m_systemMode->setSubModeFlag(subMode, true);
        m_clock = new UICUtil::CUIClock;
    }
    // The delegator drops its bindings when it is deinitialised.
    if (m_debugBinding == nullptr && m_actionDelegator != nullptr) {
        m_debugBinding = new CDebugBinding(*m_actionDelegator, *m_systemMode);
    }
    if (m_debugBinding != nullptr) m_debugBinding->bind();
    if (m_autoSave == nullptr) {
        m_autoSave = new UICUtil::CUIModelAutoSaveParams;
        m_autoSave->addRef();
    }
    getChildren()->initialize(std::move(token));
}

void CUIMainApp::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    IUIMainApp::onDeinitialize(token);
    // Saves what is still unsaved.
    if (m_autoSave != nullptr) m_autoSave->release();
    m_autoSave = nullptr;
    getChildren()->deinitialize(std::move(token));
    UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
}

UICI::IUISubApp* CUIMainApp::selectSubApp(std::int32_t, std::int32_t)
{
    return nullptr;
}

void CUIMainApp::enterRunMode(std::int32_t runMode, std::int32_t subMode, UICI::CUIConfirmationTokenPtr token)
{
    IUIMainApp::enterRunMode(runMode, subMode, std::move(token));
    if (m_maintenance != nullptr) m_maintenance->setEnabled(true);
    if (m_bobbinWinder != nullptr) m_bobbinWinder->setEnabled(true);
}

}  // namespace UICZorva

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
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CUIWinModelWindows.h"
#include "ui/UICZorva/CUIWinMsgBox.h"
#include "ui/UICZorva/MainDisplaySize.h"

namespace UICZorva {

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
        m_clock = new UICUtil::CUIClock;
    }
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

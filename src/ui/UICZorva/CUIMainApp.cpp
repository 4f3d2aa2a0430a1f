#include "ui/UICZorva/CUIMainApp.h"

#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIClock.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIMsgBusMsgBox.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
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
    m_messageBoxes = new UICUtil::CUIMsgBusMsgBox(nullptr);
    getChildren()->addThing(m_messageBoxes);
    UICUtil::IUIWinMsgBox::IFactory::setInstance(new CUIWinMsgBox::CFactory);
    return getChildren()->create();
}

void CUIMainApp::onStart()
{
    IUIMainApp::onStart();
    if (m_messageBoxes != nullptr) m_messageBoxes->start();
}

CUIMainApp::~CUIMainApp()
{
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
    getChildren()->initialize(std::move(token));
}

void CUIMainApp::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    IUIMainApp::onDeinitialize(token);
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

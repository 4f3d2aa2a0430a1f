#include "ui/UICSrc/CUICSrcApp.h"

#include "messaging/MSGI/ThreadLookup.h"
#include "ui/UICSrc/CTestModeHandler.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICSrc/CUICSrcPTFactories.h"
#include "ui/UICSrc/CUICSrcScriptRunner.h"
#include "ui/UICUtil/CUIModelSYMMode.h"

namespace UICSrc {

namespace {

constexpr std::int32_t kLastSubModeWithoutScript = 2;

}  // namespace

CUICSrcApp::CUICSrcApp(OXF::OMThread* thread) : IUISubApp(thread), TestCommandReceiver(NotSubscribed{}) {}

CUICSrcApp::~CUICSrcApp()
{
    TestCommandReceiver::unsubscribe();
    if (m_scriptRunner != nullptr) {
        m_scriptRunner->abandonScript();
        m_scriptRunner->release();
    }
    delete m_testModeHandler;
}

bool CUICSrcApp::create()
{
    m_testModeHandler = new CTestModeHandler(MSGI::findCallingWorkerThread());
    UICI::CUIThingContainer* children = getChildren();
    m_modelState = new CUICSrcModelState(nullptr);
    children->addThing(m_modelState);
    m_modelStep = new CUICSrcModelStep(nullptr);
    children->addThing(m_modelStep);
    m_modelStartStop = new CUICSrcModelStartStop(nullptr);
    children->addThing(m_modelStartStop);
    m_modelStartStep = new CUICSrcModelStartStep(nullptr);
    children->addThing(m_modelStartStep);
    m_subModeModel = new UICUtil::CUIModelSYMSubMode;
    children->addThing(m_subModeModel);
    m_statusFactory = new CUICSrcModelPTStatusFactory(nullptr);
    children->addThing(m_statusFactory);
    m_confirmationFactory = new CUICSrcPTUserConfirmationFactory(nullptr);
    children->addThing(m_confirmationFactory);
    m_scriptRunner = new CUICSrcScriptRunner;
    m_scriptRunner->addRef();
    TestCommandReceiver::subscribe();
    return true;
}

void CUICSrcApp::onSystemModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    IUISubApp::onSystemModeChanged(runMode, subMode);
    if (m_scriptRunner == nullptr) return;
    CUICSrcModelState* const models[] = {m_modelState, m_modelStartStop, m_modelStartStep, m_modelStep};
    for (CUICSrcModelState* model : models) model->reset();
    m_confirmationFactory->reset();
    m_scriptRunner->clearText();
    if (subMode >= 0 && subMode <= kLastSubModeWithoutScript) {
        m_scriptRunner->run(runMode, subMode, SRCI::CMsgSRCTestCommand::eStop);
    }
}

void CUICSrcApp::receive(const SRCI::CMsgSRCTestCommand& message)
{
    if (m_scriptRunner == nullptr) return;
    m_scriptRunner->run(getRunMode(), getSubMode(), message.getCommand());
}

}  // namespace UICSrc

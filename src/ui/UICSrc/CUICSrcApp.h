// The service sub-application of the service UI, in the form the test machinery needs until
// its remaining members and its window adapter come: create makes, in this order, the
// test-mode handler (on the calling display thread), the four production-test state models,
// the sub-mode model, the production-test status and confirmation factories (all children)
// and the service-script runner (held by one reference). Each test command (CMsgSRCTestCommand)
// goes to the runner with the run mode and sub-mode recorded on the sub-application; each
// system-mode change resets the production-test models and the confirmation, empties the
// runner's line and, for sub-modes 0 to 2, stops a running script.
//
// Made on the window thread, without a thread of its own; create runs there too.
#pragma once

#include <cstdint>

#include "interfaces/SRCI/ServiceTestInterface.h"
#include "ui/UICI/IUISubApp.h"

namespace UICUtil {
class CUIModelSYMSubMode;
}

namespace UICSrc {

class CUICSrcModelPTStatusFactory;
class CUICSrcModelStartStep;
class CUICSrcModelStartStop;
class CUICSrcModelState;
class CUICSrcModelStep;
class CUICSrcPTUserConfirmationFactory;
class CUICSrcScriptRunner;

class CUICSrcApp : public UICI::IUISubApp, public SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandReceiver {
public:
    class CTestModeHandler;

    explicit CUICSrcApp(OXF::OMThread* thread);
    // Gives back the runner (abandoning a script it still runs) and deletes the handler.
    ~CUICSrcApp() override;

    std::string getName() const override { return "UISubAppService"; }

    // Makes the members (their create is left to the subclass, with the other children): true.
    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr) override {}
    void onDeinitialize(UICI::CUIConfirmationTokenPtr) override {}
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;
    // Ignored before create.
    void receive(const SRCI::CMsgSRCTestCommand& message) override;

    // Null before create.
    CTestModeHandler* getTestModeHandler() const { return m_testModeHandler; }
    CUICSrcModelState* getModelState() const { return m_modelState; }
    CUICSrcModelStep* getModelStep() const { return m_modelStep; }
    CUICSrcModelStartStop* getModelStartStop() const { return m_modelStartStop; }
    CUICSrcModelStartStep* getModelStartStep() const { return m_modelStartStep; }
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode() const { return m_subModeModel; }
    CUICSrcModelPTStatusFactory* getModelPTStatusFactory() const { return m_statusFactory; }
    CUICSrcPTUserConfirmationFactory* getPTUserConfirmationFactory() const { return m_confirmationFactory; }
    CUICSrcScriptRunner* getScriptRunner() const { return m_scriptRunner; }

private:
    using TestCommandReceiver = SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandReceiver;

    CTestModeHandler* m_testModeHandler = nullptr;
    CUICSrcModelState* m_modelState = nullptr;
    CUICSrcModelStep* m_modelStep = nullptr;
    CUICSrcModelStartStop* m_modelStartStop = nullptr;
    CUICSrcModelStartStep* m_modelStartStep = nullptr;
    UICUtil::CUIModelSYMSubMode* m_subModeModel = nullptr;
    CUICSrcModelPTStatusFactory* m_statusFactory = nullptr;
    CUICSrcPTUserConfirmationFactory* m_confirmationFactory = nullptr;
    CUICSrcScriptRunner* m_scriptRunner = nullptr;
};

}  // namespace UICSrc

/*
 * Builds the models and actions of the service screens and keeps them in step with the system
 * mode. create fills the members, most of them through adopt, which makes them children and leaves
 * only plain pointers here. From then on onSystemModeChanged resets the models, rests or starts
 * the sewing control and picks the test stitch, while receive passes test commands to the script
 * runner. onTerminate ends the children and clears the pointers; the runner and the test-mode
 * handler stay until the destructor.
 */
#include "ui/UICSrc/CUICSrcApp.h"

#include "messaging/MSGI/ThreadLookup.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICEby/CUIActionEbyCalibrate.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSrc/CTestModeHandler.h"
#include "ui/UICSrc/CUICSrcModelFootControl.h"
#include "ui/UICSrc/CUICSrcModelKMTDirection.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICSrc/CUICSrcModelTTACalibration.h"
#include "ui/UICSrc/CUICSrcPTFactories.h"
#include "ui/UICSrc/CUICSrcScriptRunner.h"
#include "ui/UICSrc/TraceChannel.h"
#include "ui/UICUtil/CUIActionAlterParameterFactory.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIActionParamSettings.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"

namespace UICSrc {

namespace {

constexpr std::int32_t kLastSubModeWithoutScript = 2;
constexpr std::int32_t kTempLayer = 2;

// Sub-modes and the stitch categories of their test stitches.
constexpr std::int32_t kDurationRunSubMode = 83;
constexpr std::int32_t kBalanceSubMode = 92;
constexpr std::int32_t kButtonholeSubMode = 138;
constexpr std::int32_t kServiceBalanceCategory = 10;
constexpr std::int32_t kDurationRunCategory = 11;
constexpr std::int32_t kProductionBalanceCategory = 12;
constexpr std::int32_t kButtonholeCategory = 13;

// Used for the trace line only. The default stands for category 13, as the caller passes just the
// non-zero results of testStitchCategory.
const char* folderOfCategory(std::int32_t category)
{
    switch (category) {
    case kServiceBalanceCategory: return "SrcFeedDogBalanceStitches";
    case kDurationRunCategory: return "SrcDurationRunStitches";
    case kProductionBalanceCategory: return "PTFeedDogBalanceStitches";
    default: return "PTButtonhole";
    }
}

// The sub-modes that save or restore the user settings: the sewing control rests meanwhile.
bool isUserSettingsSubMode(std::int32_t subMode)
{
    return subMode >= 20 && subMode <= 22;
}

// Starts the sewing control once its initialisation is confirmed (a start before would be
// dropped while it initialises); then goes.
class CStartWhenInitialised : public UICI::IUIConfirmationCB {
public:
    // Must be made with new, since either callback deletes it. The control is not owned and has to
    // live until the confirmation comes.
    explicit CStartWhenInitialised(UICSew::CUICSewControl* control) : m_control(control) {}
    void onUIConfirmDone() override
    {
        m_control->start();
        delete this;
    }
    void onUIConfirmFailed() override { delete this; }

private:
    UICSew::CUICSewControl* m_control;
};

}  // namespace

CUICSrcApp::CUICSrcApp(OXF::OMThread* thread) : IUISubApp(thread), TestCommandReceiver(NotSubscribed{}) {}

CUICSrcApp::~CUICSrcApp()
{
    // Unsubscribing comes first, so that no test command is delivered to receive while the runner
    // is being given up.
    TestCommandReceiver::unsubscribe();
    if (m_scriptRunner != nullptr) {
        m_scriptRunner->abandonScript();
        m_scriptRunner->release();
    }
    delete m_testModeHandler;
}

template <class Thing>
Thing* CUICSrcApp::adopt(Thing* thing)
{
    getChildren()->addThing(thing);
    return thing;
}

bool CUICSrcApp::create()
{
    // The handler needs the thread it is constructed on, so the calling thread is looked up here
    // and not taken from the sub-application, which has none of its own.
    m_testModeHandler = new CTestModeHandler(MSGI::findCallingWorkerThread());
    UICI::CUIParameters* parameters = getParameters();
    m_modelState = adopt(new CUICSrcModelState(nullptr));
    m_modelStep = adopt(new CUICSrcModelStep(nullptr));
    m_modelStartStop = adopt(new CUICSrcModelStartStop(nullptr));
    m_modelStartStep = adopt(new CUICSrcModelStartStep(nullptr));
    m_applyAndSave = adopt(new UICUtil::CUIActionParamApplyAndSave);
    m_clearSettings = adopt(new UICUtil::CUIActionParamClearSettings(kTempLayer));
    m_keyStateFactory = adopt(new UICUtil::CUIModelKeyState::CUIModelKeyStateFactory);
    m_subModeModel = adopt(new UICUtil::CUIModelSYMSubMode);
    m_statusFactory = adopt(new CUICSrcModelPTStatusFactory(nullptr));
    m_confirmationFactory = adopt(new CUICSrcPTUserConfirmationFactory(nullptr));
    m_actionDelegator = adopt(new UICUtil::CUIVFMActionDelegator(nullptr));
    m_modeActions = adopt(new UICUtil::CUIActionInvokeSYMModeFactory);
    m_saveRestoreParams = adopt(new UICUtil::CUIActionSaveRestoreParams(parameters));
    m_alterParameters = adopt(new UICUtil::CUIActionAlterParameterFactory);
    m_ebyCalibrate = adopt(new UICEby::CUIActionEbyCalibrate);
    m_sewControl = adopt(new UICSew::CUICSewControl(nullptr));
    m_footControlPosition = adopt(new CUICSrcModelFootControlPosition(parameters));
    m_footControlKickBack = adopt(new CUICSrcModelFootControlKickBack(parameters));
    m_resetAll = adopt(new UICUtil::CUIActionParamResetAllToFactory(12));
    m_resetSewing = adopt(new UICUtil::CUIActionParamResetAllToFactory(8));
    m_resetEmbroidery = adopt(new UICUtil::CUIActionParamResetAllToFactory(4));
    m_resetThreadTension = adopt(new UICUtil::CUIActionParamResetAllToFactory(16));
    m_direction0 = adopt(new CUICSrcModelKMTDirection(parameters, 0));
    m_direction1 = adopt(new CUICSrcModelKMTDirection(parameters, 1));
    m_ttaCalibration = adopt(new CUICSrcModelTTACalibration);
    m_scriptRunner = new CUICSrcScriptRunner;
    // This is the reference that the destructor gives back.
    m_scriptRunner->addRef();
    // The constructor leaves the receiver unsubscribed; it joins only now that the runner which
    // receive needs exists.
    TestCommandReceiver::subscribe();
    return true;
}

void CUICSrcApp::onTerminate()
{
    // The base ends the children first; their pointers are cleared only after that.
    IUISubApp::onTerminate();
    // Action containers outlive their last reference; their creator ends them.
    delete m_applyAndSave;
    m_applyAndSave = nullptr;
    forgetChildren();
}

// Afterwards the getters answer null instead of pointers to ended objects. m_applyAndSave is not
// in the list because onTerminate has already deleted and nulled it.
void CUICSrcApp::forgetChildren()
{
    // Each went with its terminate (its last reference, or its statechart).
    m_modelState = nullptr;
    m_modelStep = nullptr;
    m_modelStartStop = nullptr;
    m_modelStartStep = nullptr;
    m_clearSettings = nullptr;
    m_keyStateFactory = nullptr;
    m_subModeModel = nullptr;
    m_statusFactory = nullptr;
    m_confirmationFactory = nullptr;
    m_actionDelegator = nullptr;
    m_modeActions = nullptr;
    m_saveRestoreParams = nullptr;
    m_alterParameters = nullptr;
    m_ebyCalibrate = nullptr;
    m_sewControl = nullptr;
    m_footControlPosition = nullptr;
    m_footControlKickBack = nullptr;
    m_resetAll = nullptr;
    m_resetSewing = nullptr;
    m_resetEmbroidery = nullptr;
    m_resetThreadTension = nullptr;
    m_direction0 = nullptr;
    m_direction1 = nullptr;
    m_ttaCalibration = nullptr;
}

UICEby::CUICEbyModelHoop* CUICSrcApp::getModelHoop()
{
    return UICEby::CUICEbyModelHoop::getInstance();
}

// The run mode matters for sub-mode 92 only: (2, 92) gives 10 and any other run mode with 92 gives
// 12, while 83 gives 11 and 138 gives 13 in every run mode.
std::int32_t CUICSrcApp::testStitchCategory(std::int32_t runMode, std::int32_t subMode)
{
    switch (subMode) {
    case kDurationRunSubMode: return kDurationRunCategory;
    case kBalanceSubMode: return runMode == kServiceRunMode ? kServiceBalanceCategory : kProductionBalanceCategory;
    case kButtonholeSubMode: return kButtonholeCategory;
    default: return 0;
    }
}

void CUICSrcApp::onSystemModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    IUISubApp::onSystemModeChanged(runMode, subMode);
    // create makes the runner last, so while it is null the models used below may not exist yet.
    if (m_scriptRunner == nullptr) return;
    CUICSrcModelState* const models[] = {m_modelState, m_modelStartStop, m_modelStartStep, m_modelStep};
    for (CUICSrcModelState* model : models) model->reset();
    m_confirmationFactory->reset();
    m_scriptRunner->clearText();
    // The lower bound keeps a negative sub-mode from stopping a script.
    if (subMode >= 0 && subMode <= kLastSubModeWithoutScript) {
        m_scriptRunner->run(runMode, subMode, SRCI::CMsgSRCTestCommand::eStop);
    }
    if (isUserSettingsSubMode(subMode)) {
        // The empty token means that nothing here waits for the sewing control to finish.
        m_sewControl->deinitialize(UICI::CUIConfirmationTokenPtr());
    } else {
        // initialize only begins the work, so the start hangs on the token's confirmation; if that
        // fails, the control is not started.
        m_sewControl->initialize(UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(new CStartWhenInitialised(m_sewControl))));
    }
    const std::int32_t category = testStitchCategory(runMode, subMode);
    // Only the category is compared: entering (2, 92) with category 10 already selected leaves the
    // selection alone, whereas (2, 83) would switch it to 11, node 1.
    if (category != 0 && m_sewControl->getStitchCategory() != category) {
        const MMU::CRcPtr<PARI::CParameter> node(new PARI::CParameter(kNodeIndexParameter, new PARI::CVariant(std::int32_t(1))));
        m_sewControl->selectStitchCategory(category, node, true);
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICSrcApp: test stitch 1 of ", folderOfCategory(category),
                  " selected");
    }
}

void CUICSrcApp::receive(const SRCI::CMsgSRCTestCommand& message)
{
    if (m_scriptRunner == nullptr) return;
    // The message carries just the command; the script is chosen by the run mode and sub-mode
    // recorded at the moment it arrives.
    m_scriptRunner->run(getRunMode(), getSubMode(), message.getCommand());
}

}  // namespace UICSrc

/*
 * Builds the setup screens' actions and models, keeps plain pointers to them for the accessors,
 * and drives them from system-mode changes. create hands each new object to the child list through
 * adopt; onTerminate ends the children and clears the pointers, so the accessors answer null
 * again. Between the two, onSystemModeChanged passes the sub-mode on, picks the page and gives the
 * catalogues their devices.
 */
#include "ui/UICStp/CUICStpApp.h"

#include "system/SYM/CSystemMGR.h"
#include "ui/UICEby/CUIActionEbyCalibrate.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICStp/CUIActionStpDeletePersonalSewingProgram.h"
#include "ui/UICStp/TraceChannel.h"
#include "ui/UICUtil/CUIActionAlterParameterFactory.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIActionParamSettings.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIModelResetToFactory.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUIModelValue.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"

namespace UICStp {

namespace {

constexpr std::int32_t kTempLayer = 2;

// The maximum is inclusive for the callers below: 1 gives the flag its values 0 and 1, 2 gives the
// page its values 0 to 2.
UICUtil::CUIModelValue* newRange(float maximum)
{
    auto* model = new UICUtil::CUIModelValue;
    model->setMin(0.0f);
    model->setMax(maximum);
    model->setValue(0.0f);
    return model;
}

}  // namespace

// Returns the pointer with its own type, so that create can add a child and store it in a typed
// member in one step.
template <class Thing>
Thing* CUICStpApp::adopt(Thing* thing)
{
    getChildren()->addThing(thing);
    return thing;
}

bool CUICStpApp::create()
{
    m_applyAndSave = adopt(new UICUtil::CUIActionParamApplyAndSave);
    m_clearSettings = adopt(new UICUtil::CUIActionParamClearSettings(kTempLayer));
    m_actionDelegator = adopt(new UICUtil::CUIVFMActionDelegator(nullptr));
    m_modeActions = adopt(new UICUtil::CUIActionInvokeSYMModeFactory);
    m_alterParameters = adopt(new UICUtil::CUIActionAlterParameterFactory);
    m_ebyCalibrate = adopt(new UICEby::CUIActionEbyCalibrate);
    m_saveRestoreParams = adopt(new UICUtil::CUIActionSaveRestoreParams(getParameters()));
    m_modelFlag = adopt(newRange(1.0f));
    m_modelPage = adopt(newRange(2.0f));
    m_catalogMyCombination = adopt(new UICUtil::CUIStorageDeviceCatalog(nullptr));
    m_catalogPersonal = adopt(new UICUtil::CUIStorageDeviceCatalog(nullptr));
    m_catalogMyDesign = adopt(new UICUtil::CUIStorageDeviceCatalog(nullptr));
    m_catalogEbyPcCard = adopt(new UICUtil::CUIStorageDeviceCatalog(nullptr));
    // Both catalogues must exist by now: the action copies the two pointers in its constructor,
    // and would keep nulls if it were made earlier.
    m_deletePersonal = adopt(new CUIActionStpDeletePersonalSewingProgram(m_catalogPersonal, m_catalogMyCombination));
    // One object fills both arguments: the deletion is an action and a PARI::IAppScope at once. It
    // has to be made before this model.
    m_modelResetToFactory = adopt(new UICUtil::CUIModelResetToFactory(kResetScope, m_deletePersonal, m_deletePersonal));
    m_modelState = adopt(new UICSrc::CUICSrcModelState(nullptr));
    m_modelStartStop = adopt(new UICSrc::CUICSrcModelStartStop(nullptr));
    // Stays the last member made, since onSystemModeChanged takes it as the sign that the others
    // exist.
    m_subModeModel = adopt(new UICUtil::CUIModelSYMSubMode);
    return true;
}

void CUICStpApp::onTerminate()
{
    // The children end first, while the apply-and-save action still exists; it is deleted only
    // afterwards.
    IUISubApp::onTerminate();
    // Action containers outlive their last reference; their creator ends them.
    delete m_applyAndSave;
    // Cleared so that a repeated call deletes a null pointer, which does nothing.
    m_applyAndSave = nullptr;
    forgetChildren();
}

void CUICStpApp::forgetChildren()
{
    // Each went with its terminate (its last reference, or its statechart).
    m_ebyCalibrate = nullptr;
    m_clearSettings = nullptr;
    m_alterParameters = nullptr;
    m_deletePersonal = nullptr;
    m_modeActions = nullptr;
    m_saveRestoreParams = nullptr;
    m_modelStartStop = nullptr;
    m_modelState = nullptr;
    m_subModeModel = nullptr;
    m_actionDelegator = nullptr;
    m_catalogMyDesign = nullptr;
    m_catalogEbyPcCard = nullptr;
    m_modelFlag = nullptr;
    m_modelResetToFactory = nullptr;
    m_modelPage = nullptr;
    m_catalogMyCombination = nullptr;
    m_catalogPersonal = nullptr;
}

UICEby::CUICEbyModelHoop* CUICStpApp::getModelHoop()
{
    return UICEby::CUICEbyModelHoop::getInstance();
}

// A sub-mode without a case, 102 among them, gives -1, which the caller takes as keeping the
// current page.
std::int32_t CUICStpApp::pageOfSubMode(std::int32_t subMode)
{
    switch (subMode) {
    case 0:
    case 1: return 0;
    case 22: return 1;
    case 160: return 2;
    default: return -1;
    }
}

void CUICStpApp::onSystemModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    IUISubApp::onSystemModeChanged(runMode, subMode);
    // A mode change before create or after onTerminate ends here. This one test covers the other
    // members used below, because create sets this pointer last and forgetChildren clears it with
    // them.
    if (m_subModeModel == nullptr) return;
    m_subModeModel->setSubMode(subMode);
    m_modelStartStop->reset();
    m_modelState->reset();
    m_modelFlag->setValue(0.0f);
    const std::int32_t page = pageOfSubMode(subMode);
    // Only a real change is set and traced: sub-mode 160 on page 0 sets 2, a second 160 finds 2
    // and does nothing, and 102 (-1) fails the first test.
    if (page >= 0 && float(page) != m_modelPage->getValue()) {
        m_modelPage->setValue(float(page));
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICStpApp: page ", page);
    }
    // The reset on setup's own pages deletes the personal programs as well, without entering
    // sub-mode 102: outside it a catalogue that holds no device yet takes its device, so that
    // no later mode change cuts into a deletion.
    const bool reset = subMode == kResetToFactorySubMode;
    // In sub-mode 102 the device is acquired even when the catalogue already names one. For
    // example, a first change to 0 acquires, a following 22 leaves a catalogue with a device
    // alone, and 102 acquires again.
    const auto prepare = [reset](UICUtil::CUIStorageDeviceCatalog* catalog, const char* device) {
        if (reset || catalog->getDeviceName() == nullptr) catalog->acquireDevice(device, {}, true);
    };
    prepare(m_catalogMyCombination, "MyCombination");
    prepare(m_catalogPersonal, "Personal");
    // Asked at each mode change, so an embroidery subsystem registered later gets its catalogues
    // at the next change. Without one, these two are left untouched.
    if (SYM::CSystemMGR::isRegistered("EMC") || SYM::CSystemMGR::isRegistered("EBY")) {
        prepare(m_catalogMyDesign, "MyDesign");
        prepare(m_catalogEbyPcCard, "EBY_PC_CARD");
    }
}

}  // namespace UICStp

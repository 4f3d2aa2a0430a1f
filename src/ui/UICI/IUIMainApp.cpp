/*
 * Keeps one sub-application active and lets events drive the changes. Mode requests only queue
 * events with what they carry; in ready, the rows of chartRows take them and call enterRunMode,
 * prepareModeChange or startRunMode. enterRunMode settles m_activeSubApp and m_suspendedSubApp and
 * stores the modes in the sub-application, where startRunMode reads them back, so a start must
 * follow the switch for the new modes to be reported.
 */
#include "ui/UICI/IUIMainApp.h"

#include <string>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICI/IUISubApp.h"

namespace UICI {

// The rows of the main application, before those of the bus handler: a start while started
// starts again; the run modes are taken in ready.
const CUIReactiveRows& IUIMainApp::chartRows()
{
    // The life cycle takes evUICIStart only in initialized; without the first row, the start after
    // a later run-mode change would be discarded.
    static const CUIReactiveRows rows(
        {
            // source  trigger                           guard  actions                                         target
            {kStarted, evUICIStart::eventId,             {},    &IUIReactive::onStart,                          OXF::OMStay},
            {kReady,   evUICIStartRunMode::eventId,      {},    rowAction(&IUIMainApp::startRunMode),           OXF::OMStay},
            {kReady,   evUICIPrepareModeChange::eventId, {},    rowAction(&IUIMainApp::prepareTakenModeChange), OXF::OMStay},
            {kReady,   evUICIEnterRunMode::eventId,      {},    rowAction(&IUIMainApp::enterTakenRunMode),      OXF::OMStay},
        },
        IUIReactiveAndMsgHandler::chartRows().rows());
    return rows;
}

IUIMainApp::IUIMainApp(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread, chartRows().table())
{
    IUIMainApp* expected = nullptr;
    const bool first = s_instance.compare_exchange_strong(expected, this);
    QEL_ASSERT(first);
}

IUIMainApp::~IUIMainApp()
{
    IUIMainApp* self = this;
    // Clears the pointer only when it names this object, so destroying a refused second one leaves
    // the first registered.
    s_instance.compare_exchange_strong(self, nullptr);
}

IUIMainApp* IUIMainApp::getInstance()
{
    return s_instance.load();
}

void IUIMainApp::onDeinitialize(CUIConfirmationTokenPtr token)
{
    if (m_activeSubApp != nullptr) m_activeSubApp->deinitialize(token);
    m_activeSubApp = nullptr;
}

void IUIMainApp::onStart()
{
    if (m_activeSubApp != nullptr) m_activeSubApp->start();
    // Queued, not called, so startRunMode runs from its own event once this start has been
    // handled.
    queue(new evUICIStartRunMode);
}

void IUIMainApp::onRunModeEntered(std::int32_t runMode, std::int32_t subMode, CUIConfirmationTokenPtr token)
{
    queue(new evUICIEnterRunMode(runMode, subMode, std::move(token)));
}

void IUIMainApp::onPrepareModeChange(CUIConfirmationTokenPtr token)
{
    queue(new evUICIPrepareModeChange(std::move(token)));
}

std::int32_t IUIMainApp::queryValue()
{
    return 0;
}

void IUIMainApp::onLanguageUndefined() {}

void IUIMainApp::prepareModeChange(CUIConfirmationTokenPtr token)
{
    if (m_activeSubApp != nullptr) m_activeSubApp->prepareModeChange(std::move(token));
}

void IUIMainApp::enterRunMode(std::int32_t runMode, std::int32_t subMode, CUIConfirmationTokenPtr token)
{
    IUISubApp* old = m_activeSubApp;
    IUISubApp* next = selectSubApp(runMode, subMode);
    if (next != nullptr) {
        // Set even when the sub-application stays the same: if one serves sub-modes 0 and 1, a
        // change to 1 brings no initialisation, and the next startRunMode reports 1.
        next->setRunMode(runMode);
        next->setSubMode(subMode);
    }
    if (old == next) return;
    if (old != nullptr) {
        if (runMode == kSetupRunMode) {
            old->enterSetup();
            m_suspendedSubApp = old;
        } else {
            old->deinitialize(token);
        }
    }
    if (next != nullptr) {
        // A stored run mode of 3 marks old as the one that served setup. Say A serves mode 1 and S
        // setup: 1 to 3 suspends A and initialises S; 3 back to 1 deinitialises S and resumes A,
        // so only S is given the token. Going from 3 to a mode served by B instead deinitialises
        // both S and A and initialises B.
        if (old != nullptr && old->getRunMode() == kSetupRunMode) {
            if (m_suspendedSubApp == next) {
                next->exitSetup();
            } else {
                if (m_suspendedSubApp != nullptr) m_suspendedSubApp->deinitialize(token);
                next->initialize(token);
            }
            m_suspendedSubApp = nullptr;
        } else {
            next->initialize(token);
        }
    }
    m_activeSubApp = next;
}

void IUIMainApp::startRunMode()
{
    // Also guards checkLanguage, which uses m_activeSubApp without a test.
    if (m_activeSubApp == nullptr) return;
    checkLanguage();
    m_activeSubApp->onSystemModeChanged(m_activeSubApp->getRunMode(), m_activeSubApp->getSubMode());
}

void IUIMainApp::checkLanguage()
{
    if (s_languageChecked) return;
    const std::int32_t runMode = m_activeSubApp->getRunMode();
    if (runMode != 0 && runMode != 1 && runMode != 6) return;
    const MMU::CRcPtrConst<PARI::CParameter> language = PARI::CMsgPARParameterChanged::getLastParameter(kLanguageParameter);
    const PARI::CVariant* value = language.isNull() ? nullptr : language->getValue(PARI::CParameter::Temp, true);
    // An unknown value leaves s_languageChecked false, so the next start in mode 0, 1 or 6 tries
    // again.
    if (value == nullptr || value->isEmpty()) return;
    std::string text;
    if (value->isString()) {
        text = value->getString();
    } else {
        PARI::CVariant::toString(value, text);
    }
    s_languageChecked = true;
    if (text == "UNDEFINED" || text == "Undefined" || text == "undefined") onLanguageUndefined();
}

void IUIMainApp::prepareTakenModeChange()
{
    prepareModeChange(OXF::takenEvent<evUICIPrepareModeChange>(*this).token);
}

void IUIMainApp::enterTakenRunMode()
{
    const auto& enter = OXF::takenEvent<evUICIEnterRunMode>(*this);
    enterRunMode(enter.runMode, enter.subMode, enter.token);
}

}  // namespace UICI

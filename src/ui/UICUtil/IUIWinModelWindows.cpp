/*
 * Keeps a window in step with a model: each notification compares what isWanted answers with
 * m_shown and opens or closes accordingly. Modeless contents are shown directly, while a modal one
 * is normally queued to the window thread and runs there later. In between, m_shown is set but
 * m_content is still null. The opening count and the m_alive token let a queued or running modal
 * loop find out that its opening, or the whole adapter, is gone.
 */
#include "ui/UICUtil/IUIWinModelWindows.h"

#include <memory>

#include "framework/THMI/IWinThread.h"
#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegThing.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UICUtil/RunInOwnHandler.h"
#include "ui/UIF/CUIFDialog.h"

namespace UICUtil {

namespace {

// The exception window's trace log, made and created with the window.
CUITraceLog* newTraceLog()
{
    auto* log = new CUITraceLog;
    log->create();
    return log;
}

}  // namespace

namespace {

UIF::CUIFModel* checkedWindowModel(UIF::CUIFModel* model)
{
    QEL_ASSERT(model != nullptr);
    return model;
}

}  // namespace

CUIModelFollowingWindow::CUIModelFollowingWindow(UIF::CUIFModel* model, EShow show) : m_model(checkedWindowModel(model)), m_show(show)
{
    m_model->attach(this);
}

CUIModelFollowingWindow::~CUIModelFollowingWindow()
{
    // Must come first: queued handlers and a modal loop still on the stack test this token before
    // they touch a member.
    m_alive.reset();
    CUIModelFollowingWindow::close();
    m_model->detach(this);
}

void CUIModelFollowingWindow::onModelChanged()
{
    // A window that is already open and still wanted is left alone, except in the renewed mode.
    const bool wanted = isWanted();
    if (!m_shown) {
        if (wanted) open();
    } else if (!wanted) {
        close();
    } else if (m_show == EShow::kModelessRenewed) {
        close();
        open();
    }
}

void CUIModelFollowingWindow::open()
{
    // Set before anything is shown, so further notifications do not queue a second modal run while
    // the first one waits.
    m_shown = true;
    ++m_openings;
    CUIAudioOutputDevice::playSoundForEvent(0);
    if (m_show == EShow::kModal) {
        THMI::IWinThread* holder = THMI::IWinThread::findInstance();
        OXF::OMThread* thread = holder == nullptr ? nullptr : holder->getWindowThread();
        // Without a window thread the loop runs right here, and the notification returns only when
        // the window has closed.
        if (thread == nullptr) {
            runModal();
            return;
        }
        std::weak_ptr<bool> alive = m_alive;
        runInOwnHandler(thread, [this, alive, opening = m_openings] {
            // The token is tested first, as the other tests read members. After open, close and
            // open again, two handlers wait: the first holds 1 against a count of 2 and does
            // nothing, the second runs.
            if (!alive.expired() && m_shown && opening == m_openings && m_content == nullptr) runModal();
        });
        return;
    }
    m_content = showModeless(createContent(), currentWindow());
    // Not shown after all, so the next notification tries again.
    if (m_content == nullptr) m_shown = false;
}

void CUIModelFollowingWindow::runModal()
{
    PegThing* content = createContent();
    PegThing* window = currentWindow();
    if (content == nullptr || window == nullptr) {
        if (content != nullptr) content->Destroy(content);
        m_shown = false;
        return;
    }
    m_content = content;
    std::weak_ptr<bool> alive = m_alive;
    auto dialog = std::make_unique<UIF::CUIFDialog>(content);
    dialog->executeFullScreen(window);
    // The adapter may have been destroyed while the loop served the queue; only locals may be used
    // then.
    if (alive.expired()) return;
    // Closed by someone else while it ran: the content went with the dialog.
    if (m_content == content) {
        m_content = nullptr;
        m_shown = false;
    }
}

void CUIModelFollowingWindow::close()
{
    if (!m_shown) return;
    m_shown = false;
    // Cleared before the close is posted, so that runModal, on returning, sees another value and
    // leaves the state of a later opening alone.
    PegThing* content = std::exchange(m_content, nullptr);
    if (content != nullptr && content->Parent() != nullptr) closeContent(content);
}

// The derived pointer is the base's model in its own type; the reference held by the base keeps it
// valid.
IUIWinBobbinWinderSpeed::IUIWinBobbinWinderSpeed(CUIModelBobbinWinderSpeed* model)
    : CUIModelFollowingWindow(model, EShow::kModelessRenewed), m_model(model)
{
}

UIF::CUIFValueModel* IUIWinBobbinWinderSpeed::getParameterCB(std::int32_t id)
{
    UICI::CUIParameters* parameters = m_model->getParameters();
    return parameters == nullptr ? nullptr : parameters->getParamAdapter(id);
}

bool IUIWinBobbinWinderSpeed::isWanted()
{
    return m_model->isWinderOn();
}

IUIWinMaintenance::IUIWinMaintenance(CUIModelMaintenance* model) : CUIModelFollowingWindow(model, EShow::kModal), m_model(model) {}

bool IUIWinMaintenance::isWanted()
{
    return m_model->isDue();
}

IUIWinExceptions::IUIWinExceptions(CUIModelExceptions* model)
    : CUIModelFollowingWindow(model, EShow::kModeless), m_model(model), m_traceLog(newTraceLog())
{
}

IUIWinExceptions::~IUIWinExceptions()
{
    // Closes the window before its trace log is terminated; the base's own close then finds
    // nothing to do.
    close();
    if (m_traceLog != nullptr) m_traceLog->terminate();
}

bool IUIWinExceptions::isWanted()
{
    return m_model->getMax() > 0.0f;
}

IUIWinViolatedConditions::IUIWinViolatedConditions(CUIModelViolatedConditions* model)
    : CUIModelFollowingWindow(model, EShow::kModeless), m_model(model)
{
}

bool IUIWinViolatedConditions::isWanted()
{
    return m_model->getMax() > 0.0f;
}

}  // namespace UICUtil

/*
 * Runs a three-point touch calibration. Requests and the touch control's reports are queued as
 * events, and the chart's table turns them into calls of the methods below. beginCalibration works
 * out the points, starts the touch control and makes the window; entering a point state then draws
 * the cross and passes its position to the control. The control's reports move the chart on until
 * endCalibration closes the window and publishes the result. connect has to find a control and
 * startOnThread has to start the chart before a request can have an effect.
 */
#include "ui/UICZorva/CUIActionCalibrateTouch.h"

#include "ui/UICUtil/CurrentWindow.h"

#include <algorithm>
#include <utility>

#include "framework/OXF/OMEvent.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UICUtil/CUIActionMsg.h"
#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UICUtil/RunInOwnHandler.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva {

namespace {

// The points lie on the 480 x 272 display even when the host's rectangle is larger.
constexpr int kDisplayWidth = 480;
constexpr int kDisplayHeight = 272;
// Must stay larger than the cross's arms of 30, or they would leave the window at the outer
// points.
constexpr int kMargin = 40;

}  // namespace

// A failed point leaves calibrate and enters it again by its history: the same point is shown
// again. The third point done leaves calibrate before the touch control is told to finish.
struct CUIActionCalibrateTouch::CChart : OXF::OMChartOf<CUIActionCalibrateTouch, CChart> {
    // The three points share kCalibrate as parent, so one failure transition there serves all of
    // them.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kInitialized,         kRoot},
        {kIdle,                kInitialized},
        {kCalibrate,           kInitialized, true},
        {kPoint1,              kCalibrate},
        {kPoint2,              kCalibrate},
        {kPoint3,              kCalibrate},
        {kWaitForConfirmation, kInitialized},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state entry           exit
        {kPoint1, &S::showPoint1, {}},
        {kPoint2, &S::showPoint2, {}},
        {kPoint3, &S::showPoint3, {}},
    };
    // A request has a transition only from kIdle, so one made during a calibration changes
    // nothing. The overall result has transitions only in kWaitForConfirmation, so it must be
    // queued after the third point's report. Terminate hangs on kInitialized, the ancestor of all
    // the working states, and is therefore taken in each of them.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source             trigger                    guard                 actions                           target
        {kInitialized,         evUICTerminate,            {},                   &S::setShouldTerminate,           OXF::OMNoTarget},
        {kIdle,                evUICPerformAction,        &S::hasTouchControl,  &S::beginCalibration,             kCalibrate},
        {kCalibrate,           evUICCalibratePointFailed, {},                   {},                               kCalibrate, OXF::OMEntry::history},
        {kPoint1,              evUICCalibratePointDone,   {},                   &S::beep,                         kPoint2},
        {kPoint2,              evUICCalibratePointDone,   {},                   &S::beep,                         kPoint3},
        {kPoint3,              evUICCalibratePointDone,   {},                   {&S::beep, &S::finishCalibration}, kWaitForConfirmation},
        {kWaitForConfirmation, evUICCalibrateFailed,      {},                   &S::endFailed,                    kIdle},
        {kWaitForConfirmation, evUICCalibrateDone,        {},                   &S::endSucceeded,                 kIdle},
    };
};

// The window

CUIActionCalibrateTouch::CCalibrateWindow::CCalibrateWindow(const PegRect& rect) : PegWindow(rect, FF_THIN)
{
    SetColor(WHITE);
    AddStatus(0x2000);
}

void CUIActionCalibrateTouch::CCalibrateWindow::setCross(std::int32_t x, std::int32_t y)
{
    m_crossX = x;
    m_crossY = y;
    // The whole window is invalidated, not just the new cross, so that the cross of the previous
    // point is painted over as well.
    Invalidate(mReal);
    Draw();
}

void CUIActionCalibrateTouch::CCalibrateWindow::Draw()
{
    BeginDraw();
    DrawFrame();
    // Both coordinates are -1 until the first setCross; a draw before that shows only the empty
    // frame.
    if (m_crossX >= 0 && m_crossY >= 0) {
        const int x = m_crossX;
        const int y = m_crossY;
        // For a point at (40, 40) the arms run from 10 to 70, the square from 34 to 46, and the
        // stylus starts at (48, 48) and ends at (69, 65) and (65, 69).
        Line(x - 30, y, x + 30, y, BLACK);
        Line(x, y - 30, x, y + 30, BLACK);
        Rectangle(PegRect(x - 6, y - 6, x + 6, y + 6), PegColor(BLACK, BLACK, 0));
        // The stylus, 22 x 22 beside the square: a pen's outline with its tip at the top left.
        const int sx = x + 8;
        const int sy = y + 8;
        Line(sx, sy, sx + 21, sy + 17, BLACK);
        Line(sx, sy, sx + 17, sy + 21, BLACK);
        Line(sx + 21, sy + 17, sx + 17, sy + 21, BLACK);
    }
    EndDraw();
}

// The simulation

CUIActionCalibrateTouch::CTouchControlSimulation::CTouchControlSimulation() { subscribe(); }

void CUIActionCalibrateTouch::CTouchControlSimulation::startCalibration(PDCI::ITouchCalibrationCB* callback)
{
    // The callback is not owned and must stay valid until the third release has been reported. The
    // count restarts here, so points of a calibration that was broken off do not carry over.
    m_callback = callback;
    m_pointCount = 0;
}

void CUIActionCalibrateTouch::CTouchControlSimulation::receive(const PDCI::CMsgPDCPointingStateChanged& message)
{
    if (m_callback == nullptr || message.getAction() != PDCI::CMsgPDCPointingStateChanged::eRelease) return;
    ++m_pointCount;
    // The point is reported before the whole calibration. On the third release both events are
    // queued in this order, so the chart is already in kWaitForConfirmation when the result
    // arrives.
    m_callback->onPointDone(true);
    if (m_pointCount >= 3) {
        m_callback->onCalibrationDone(true);
        // Without a callback later releases are ignored until the next startCalibration.
        m_callback = nullptr;
    }
}

// The action

CUIActionCalibrateTouch::CUIActionCalibrateTouch(OXF::OMThread* thread)
    : OMTableReactive(thread), m_success(new UIF::CUIFDefaultValueModel(0.0f))
{
    makeChart(CChart::table());
    m_success->setMax(1.0f);
}

CUIActionCalibrateTouch::~CUIActionCalibrateTouch()
{
    // The window is still there only if the action ends during a calibration. It is taken off the
    // presentation manager before it is deleted, so that the manager keeps no pointer to it.
    if (m_window != nullptr) {
        if (PegPresentationManager* presentation = PegThing::Presentation()) presentation->Remove(m_window, false);
        delete m_window;
    }
    cancelEvents();
}

// The touch control's callbacks come through here too. They only queue, so a report made from
// within a call to the control does not change the chart's state in the middle of that call.
void CUIActionCalibrateTouch::post(EEvent id)
{
    const bool queued = OMReactive::send(new OXF::OMEvent(id, this));
    QEL_ASSERT(queued);
}

void CUIActionCalibrateTouch::execute(float)
{
    if (m_startedByRunMode) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIActionCalibrateTouch: calibration asked for (run mode 5)");
    }
    post(evUICPerformAction);
}

void CUIActionCalibrateTouch::deleteSelf()
{
    // A statechart never started has no thread to end on.
    if (OXF::OMReactive::getThread() == nullptr || !chart().root().isIn()) {
        // The object is gone after this, so nothing may touch a member before the return.
        delete this;
        return;
    }
    // A running chart ends through its queue, after the events already waiting there.
    post(evUICTerminate);
}

void CUIActionCalibrateTouch::terminateThing() { IUIAction::release(); }

void CUIActionCalibrateTouch::onPointDone(bool success) { post(success ? evUICCalibratePointDone : evUICCalibratePointFailed); }

void CUIActionCalibrateTouch::onCalibrationDone(bool success) { post(success ? evUICCalibrateDone : evUICCalibrateFailed); }

bool CUIActionCalibrateTouch::create()
{
    // This reference keeps the action alive while its chart runs; terminateThing gives it back.
    IUIAction::addRef();
    return true;
}

// The token is dropped at once, since the action has nothing to wait for and a copy kept here
// would hold the step open.
void CUIActionCalibrateTouch::initialize(UICI::CUIConfirmationTokenPtr token) { token = nullptr; }

void CUIActionCalibrateTouch::deinitialize(UICI::CUIConfirmationTokenPtr token) { token = nullptr; }

bool CUIActionCalibrateTouch::connect()
{
    bool found = false;
    if (PDCI::IPointingDeviceControlMGR* manager = PDCI::IPointingDeviceControlMGR::getInstance()) {
        m_touchControl = manager->getTouchControl();
        found = m_touchControl != nullptr;
    } else {
        // The simulation is owned here, while a control from the manager is only borrowed.
        m_simulation = std::make_unique<CTouchControlSimulation>();
        m_touchControl = m_simulation.get();
    }
    if (!found) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUIActionCalibrateTouch: no TouchControl available!");
    }
    // A missing control does not fail the step: m_touchControl stays null and hasTouchControl then
    // keeps the chart in kIdle.
    return true;
}

bool CUIActionCalibrateTouch::startOnThread(OXF::OMThread* thread)
{
    // The thread must be set before the behavior starts, as the chart takes its events there.
    setThread(thread, false);
    return startBehavior();
}

void CUIActionCalibrateTouch::beep()
{
    UICUtil::CUIAudioOutputDevice::playSoundForEvent(0);
}

void CUIActionCalibrateTouch::finishCalibration()
{
    m_touchControl->stopCalibration();
}

void CUIActionCalibrateTouch::beginCalibration()
{
    PegPresentationManager* presentation = PegThing::Presentation();
    // Over the machine's display, which a host window may show inside a larger surface.
    PegThing* display = presentation != nullptr ? UICUtil::currentWindow() : nullptr;
    // PEG rectangles include their right and bottom edges, hence the - 1: a width of 480 from 0
    // ends at 479.
    PegRect screen = display != nullptr ? display->mReal : PegRect(0, 0, kDisplayWidth - 1, kDisplayHeight - 1);
    screen.wRight = std::int16_t(std::min<int>(screen.wRight, screen.wLeft + kDisplayWidth - 1));
    screen.wBottom = std::int16_t(std::min<int>(screen.wBottom, screen.wTop + kDisplayHeight - 1));
    // On a display from (0, 0) to (479, 271) the points are (40, 40), (439, 135) and (239, 231);
    // the halves are rounded down.
    m_point1X = screen.wLeft + kMargin;
    m_point1Y = screen.wTop + kMargin;
    m_point2X = screen.wRight - kMargin;
    m_point2Y = (screen.wTop + screen.wBottom) / 2;
    m_point3X = (screen.wLeft + screen.wRight) / 2;
    m_point3Y = screen.wBottom - kMargin;
    m_success->setValue(0.0f);
    m_touchControl->startCalibration(this);
    // Made in the transition's action, before the point state is entered, because showPoint does
    // nothing without a window.
    m_window = new CCalibrateWindow(screen);
    if (presentation != nullptr) presentation->Add(m_window);
}

void CUIActionCalibrateTouch::showPoint(std::int32_t x, std::int32_t y)
{
    if (m_window == nullptr || m_touchControl == nullptr) return;
    m_window->setCross(x, y);
    m_touchControl->setCalibrationPoint(x, y);
}

void CUIActionCalibrateTouch::endCalibration(bool ok)
{
    PegPresentationManager* presentation = PegThing::Presentation();
    if (m_window != nullptr) {
        if (presentation != nullptr) {
            // Destroy both removes and frees a window that was added; without a presentation
            // manager it was never added and is deleted directly.
            presentation->Destroy(m_window);
            if (PegMessageQueue* queue = PegThing::MessageQueue()) {
                // Asks the presentation manager to repaint what the calibration window covered.
                PegMessage redraw(PM_DRAW, presentation);
                queue->Push(redraw);
            }
        } else {
            delete m_window;
        }
        m_window = nullptr;
    }
    // The flag counts for one calibration only; the next one is an ordinary one unless
    // setStartedByRunMode is called again.
    const bool byRunMode = std::exchange(m_startedByRunMode, false);
    if (ok) {
        // A failure leaves the model at the 0 that beginCalibration set.
        m_success->setValue(1.0f);
        if (byRunMode) {
            // The parameter is set before the save is asked for, so that the save can include it,
            // and the mode change is sent last.
            sendBool(kCalibrationDone, true);
            CMsgPARSaveParameterSettingsSender::send();
            UICUtil::CUIActionMsg::sendOnBus(new MSBI::CMsgEnterInitialMode);
        }
        return;
    }
    // The failure window's modal loop runs in a handler of its own: the action takes its later
    // events (its end among them) while the window is open, so the work uses nothing of it.
    UICUtil::runInOwnHandler(OXF::OMReactive::getThread(), [byRunMode] {
        auto* failure = new PegMessageWindow("Touch Calibration", "Calibration failed!", 48);
        failure->Execute();
        delete failure;
        if (byRunMode) UICUtil::CUIActionMsg::sendOnBus(new MSBI::CMsgEnterInitialMode);
    });
}

}  // namespace UICZorva

/*
 * Moves a widget, or drives a transition callback, along a precomputed path of offsets and runs an
 * apply action at the end. execute ends a running fade, builds the path and queues a framework
 * message; that message takes the first step and starts the timer, whose ticks take the rest until
 * step answers false and finish cleans up. The widget may be moved as a captured bitmap, which the
 * fader owns and the widget borrows. The page model uses a fader to hold back a new value until
 * the exit run is over.
 */
#include "ui/UIF/CUIFFader.h"

#include <cmath>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegScreen.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

namespace {

constexpr int kWideWidget = 200;

// The value of an eased curve at step i of n, from b changing by c.
double eased(std::int32_t easing, double i, double n, double b, double c)
{
    // w goes from 0 to 1 over the run and t from 0 to 2; curves in two halves switch at t = 1. At
    // step 5 of 10, from 0 by 100, case 2 gives 75 and case 3 gives 25.
    const double w = i / n;
    const double t = i / (n / 2);
    switch (easing) {
    case 2: return -c * w * (w - 2) + b;
    case 3: return c * w * w + b;
    case 4: {
        if (t < 1) return c / 2 * t * t + b;
        const double v = t - 1;
        return -c / 2 * (v * (v - 2) - 1) + b;
    }
    case 5: return c * (std::pow(w - 1, 3) + 1) + b;
    case 6: return c * std::pow(w, 3) + b;
    case 7: return t < 1 ? c / 2 * std::pow(t, 3) + b : c / 2 * (std::pow(t - 2, 3) + 2) + b;
    case 8: return -c * (std::pow(w - 1, 4) - 1) + b;
    case 9: return c * std::pow(w, 4) + b;
    case 10: return t < 1 ? c / 2 * std::pow(t, 4) + b : -c / 2 * (std::pow(t - 2, 4) - 2) + b;
    // At the last step the factor is 1 - 1/1024, so a change of 100 gives 99.9; buildPath adds the
    // exact end.
    case 11: return c * (1 - std::pow(2.0, -10 * w)) + b;
    case 12: return c * std::pow(2.0, 10 * (w - 1)) + b;
    case 13: return t < 1 ? c / 2 * std::pow(2.0, 10 * (t - 1)) + b : c / 2 * (2 - std::pow(2.0, -10 * (t - 1))) + b;
    default: return 0;
    }
}

std::int32_t truncated(double v)
{
    return std::isfinite(v) ? std::int32_t(std::trunc(v)) : 0;
}

}  // namespace

// The deferring page model

CUIFFader::CModel::CModel(CUIFValueModel* inner) : m_inner(inner ? inner : new CUIFDefaultValueModel)
{
    // Holds for a null argument too, as the constructor then made a default value model.
    m_inner->attach(this);
}

CUIFFader::CModel::~CModel()
{
    m_inner->detach(this);
}

void CUIFFader::CModel::setValue(float value)
{
    if (value == getValue()) {
        notifyAll();
        return;
    }
    if (m_exitFader.isNull()) {
        m_inner->setValue(value);
        return;
    }
    // The fader may end its old run (and apply its old value) here.
    MMU::CRcPtr<CUIFFader> fader = m_exitFader;
    // The value travels as the fader's apply action, so it is applied when the run finishes, not
    // here.
    fader->setApplyAction(new CActionApply(this, value));
    fader->execute(nullptr);
}

CUIFFader::CModel::CActionRegisterExitValueFader::CActionRegisterExitValueFader(CModel* model, CUIFFader* fader)
    : m_model(model), m_fader(fader)
{
    QEL_ASSERT(model != nullptr);
}

// The fader

CUIFFader::CUIFFader(CUIFWidget* widget, std::int32_t direction, std::int32_t dx, std::int32_t dy, std::int32_t easing,
                     std::int32_t durationMs, IUIFActionCB* apply, std::int32_t moveMode)
    : m_easing(easing), m_offset{dx, dy}, m_direction(direction), m_moveMode(moveMode), m_duration(durationMs),
      m_widget(widget), m_apply(apply)
{
    QEL_ASSERT(widget != nullptr);
}

CUIFFader::CUIFFader(std::int32_t direction, std::int32_t baseX, std::int32_t baseY, std::int32_t dx, std::int32_t dy,
                     std::int32_t easing, std::int32_t durationMs, IUIFActionPosCB* transition, IUIFActionCB* apply)
    : m_easing(easing), m_offset{dx, dy}, m_direction(direction), m_moveMode(2), m_base{baseX, baseY}, m_duration(durationMs),
      m_widget(nullptr), m_apply(apply), m_transition(transition)
{
}

CUIFFader::~CUIFFader()
{
    // A widget must not keep showing the capture that goes with the path.
    if (m_widget && m_capture && m_widget->getFixedBitmap() == m_capture->Bitmap()) m_widget->setFixedBitmap(nullptr);
    clearPath();
}

void CUIFFader::clearPath()
{
    m_path.clear();
    m_stepIndex = 0;
    // The widget must not be showing this capture's bitmap any more.
    delete m_capture;
    m_capture = nullptr;
}

void CUIFFader::buildPath()
{
    clearPath();
    // A duration shorter than one tick still makes n 1, which keeps the divisions by n valid.
    const std::int32_t n = std::max(1, m_duration / CUIFWidget::kTickMs);
    Point start;
    Point end;
    // Direction 0 comes in from the offset, 1 goes out to it. With dx 100, easing 0 and n = 4,
    // coming in gives the points 100, 75, 50, 25, 0.
    if (m_direction == 0) {
        start = m_offset;
    } else if (m_direction == 1) {
        end = m_offset;
    }
    const double cx = double(end.x) - start.x;
    const double cy = double(end.y) - start.y;
    const std::int32_t easing = m_easing == 1 ? 11 : m_easing;
    for (std::int32_t i = 0; i <= n; ++i) {
        Point p;
        if (easing == 0) {
            p.x = start.x + truncated(i * cx / n);
            p.y = start.y + truncated(i * cy / n);
        } else if (easing >= 2 && easing <= 13) {
            p.x = truncated(eased(easing, i, n, start.x, cx));
            p.y = truncated(eased(easing, i, n, start.y, cy));
        }
        m_path.push_back(p);
    }
    // A curve may stop short after truncation: easing 11 going out to 100 ends at 99, so 100 is
    // added as a further point.
    if (m_path.empty() || !(m_path.back() == end)) m_path.push_back(end);
}

bool CUIFFader::usesCapture() const
{
    // Mode 2 captures a widget that comes in and is wider than 200: 201 is captured, 200 is moved
    // live.
    const std::int32_t mode = (m_moveMode == 2 && m_direction == 0 && m_widget->mReal.Width() > kWideWidget) ? 1 : m_moveMode;
    return mode == 1;
}

void CUIFFader::dropFixedBitmap()
{
    if (m_widget && m_widget->getFixedBitmap()) m_widget->setFixedBitmap(nullptr);
}

void CUIFFader::moveWidget(const Point& delta)
{
    // The clip is invalidated before and after the move, so the area left behind is repainted too.
    CUIFWidget::invalidateRect(m_widget->mClip);
    m_widget->Resize(m_widget->mReal.Shifted(delta.x, delta.y));
    CUIFWidget::invalidateRect(m_widget->mClip);
}

bool CUIFFader::step()
{
    bool goesOn = m_stepIndex < m_path.size();
    if (goesOn) {
        const Point p = m_path[m_stepIndex];
        Point d = p;
        // Points are offsets from the start, but the widget moves by differences: 100, 75, 50
        // gives the moves 100, -25, -25.
        if (m_stepIndex > 0) d = Point{p.x - m_path[m_stepIndex - 1].x, p.y - m_path[m_stepIndex - 1].y};
        m_lastDelta = d;
        bool stopped = false;
        if (!(d == Point{})) {
            if (m_widget) {
                if (!m_widget->StatusIs(PSF_VISIBLE)) {
                    stopped = true;
                } else {
                    bool captured = false;
                    PegScreen* screen = Screen();
                    // An already set fixed bitmap prevents another capture. Repainting and
                    // flushing come first so that the copied screen area holds the widget's
                    // current look, and the copy precedes the move because it uses the old clip.
                    if (usesCapture() && !m_widget->getFixedBitmap() && !m_widget->mClip.IsEmpty() && screen) {
                        m_widget->BeginDraw();
                        m_widget->invalidate(false);
                        CUIFWidget::flushInvalidArea();
                        if (!m_capture) m_capture = new PegCapture;
                        screen->Capture(m_capture, m_widget->mClip);
                        if (m_capture->IsValid()) m_widget->setFixedBitmap(m_capture->Bitmap());
                        captured = true;
                    }
                    moveWidget(d);
                    if (captured) {
                        CUIFWidget::flushInvalidArea();
                        m_widget->EndDraw();
                    }
                }
            } else if (!m_transition.isNull()) {
                m_transition->onPointer(nullptr, CUIFPointerEvent{d.x, d.y, m_base.x + p.x, m_base.y + p.y, false});
            }
        }
        if (stopped) {
            goesOn = false;
        } else {
            ++m_stepIndex;
            goesOn = m_stepIndex < m_path.size();
        }
    }
    if (!goesOn && m_widget && m_widget->getFixedBitmap()) {
        dropFixedBitmap();
        // A last move of zero invalidated nothing, so the widget is repainted here in place of its
        // bitmap.
        if (m_direction == 0 && m_lastDelta == Point{}) m_widget->invalidate(false);
    }
    return goesOn;
}

void CUIFFader::finish()
{
    if (!m_running) return;
    if (m_widget) {
        dropFixedBitmap();
        // A run cut short leaves the widget between points. With position 10, parent left 40 and
        // widget left 75 it is moved by -25.
        if (m_direction == 0) {
            PegThing* parent = m_widget->Parent();
            const int x = m_widget->getPosition().x + (parent ? parent->mReal.wLeft : 0);
            const int y = m_widget->getPosition().y + (parent ? parent->mReal.wTop : 0);
            if (x != m_widget->mReal.wLeft || y != m_widget->mReal.wTop)
                moveWidget(Point{x - m_widget->mReal.wLeft, y - m_widget->mReal.wTop});
        }
    }
    // State is cleared before the apply action, which may start this fader again; the local
    // reference keeps the action alive if m_apply is replaced meanwhile.
    clearPath();
    m_running = false;
    KillTimer(CUIFWidget::kTimerFader);
    if (!m_apply.isNull()) {
        MMU::CRcPtr<IUIFActionCB> apply = m_apply;
        apply->execute(m_widget);
    }
}

void CUIFFader::execute(PegThing*)
{
    finish();
    buildPath();
    if (PegMessageQueue* queue = MessageQueue()) queue->Push(PegMessage(CUIFWidget::kMessageFramework, this));
    m_running = true;
}

int CUIFFader::Message(const PegMessage& mesg)
{
    if (mesg.wType == CUIFWidget::kMessageFramework) {
        if (m_widget) {
            for (PegThing* thing = m_widget->Parent(); CUIFWidget::isWidget(thing); thing = thing->Parent()) {
                if (static_cast<CUIFWidget*>(thing)->getFixedBitmap()) {
                    // While an ancestor shows a fixed bitmap, the run is dropped without finish,
                    // so the apply action is not executed.
                    m_running = false;
                    return 0;
                }
            }
        }
        const bool visible = !m_widget || m_widget->StatusIs(PSF_VISIBLE);
        if (visible && step()) {
            m_running = true;
            SetTimer(CUIFWidget::kTimerFader, 1, 1);
        } else {
            finish();
        }
        return 0;
    }
    if (mesg.wType == PM_TIMER && mesg.lData == CUIFWidget::kTimerFader) {
        if (!step()) finish();
        return 0;
    }
    return PegThing::Message(mesg);
}

}  // namespace UIF

/*
 * Maps a source model's value onto a percentage scale and passes it on to its own observers. A
 * change notice recomputes target and shown value; with animation, the first one restarts the
 * shown value at 0 and timer ticks then carry it to the target.
 */
#include "ui/UICUtil/CUIModelModifiedPercentage.h"

#include "framework/TCSI/Assertion.h"

namespace UICUtil {

CUIModelModifiedPercentage::CUIModelModifiedPercentage(UIF::CUIFValueModel* source, bool animate)
    : m_animate(animate), m_source(source)
{
    QEL_ASSERT(source != nullptr);
    computeTarget();
    m_source->attach(this);
}

CUIModelModifiedPercentage::~CUIModelModifiedPercentage()
{
    m_source->detach(this);
}

void CUIModelModifiedPercentage::computeTarget()
{
    const float d = m_source->getDefault();
    const float v = m_source->getValue();
    const float max = m_source->getMax();
    const float min = m_source->getMin();
    // A bound at the default gives no range to measure on.
    if (v > d && max > d) {
        m_target = (v - d) * 100.0f / (max - d);
    } else if (v < d && d > min) {
        m_target = (d - v) * -100.0f / (d - min);
    } else {
        m_target = 0.0f;
    }
    m_shown = m_target;
}

void CUIModelModifiedPercentage::onModelChanged()
{
    // computeTarget overwrites m_shown, so a count in progress saves its position first and takes
    // it back below.
    const float shown = m_shown;
    computeTarget();
    if (m_animate) {
        // Off while a count runs, so that further changes only move the target; receive sets it
        // again at the end.
        m_animate = false;
        m_shown = 0.0f;
        startPeriodic(kStepMs);
    } else if (isRunning()) {
        m_shown = shown;
    }
    notifyAll();
}

void CUIModelModifiedPercentage::receive(const MSGI::CMsgTimer&)
{
    const bool up = m_target > m_shown;
    m_shown += up ? kStep : -kStep;
    // The last step is cut to the target: for 12 the shown values are 5, 10, 12.
    if (up ? m_shown >= m_target : m_shown <= m_target) {
        m_shown = m_target;
        stop();
        m_animate = true;
    }
    notifyAll();
}

}  // namespace UICUtil

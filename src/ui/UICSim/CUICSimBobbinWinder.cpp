#include "ui/UICSim/CUICSimBobbinWinder.h"

namespace UICSim {

CUICSimBobbinWinder::CUICSimBobbinWinder()
    : m_fillLevel(new CUICSimModelPFEItem(kFillLevelItem, 0)), m_motor(new CUICSimModelPFEItem(kMotorItem, 0))
{
    m_fillLevel->attach(this);
    m_motor->attach(this);
}

CUICSimBobbinWinder::~CUICSimBobbinWinder()
{
    leaveAll();
    stop();
    m_fillLevel->detach(this);
    m_motor->detach(this);
}

void CUICSimBobbinWinder::onModelChanged()
{
    if (m_fillLevel->getValue() <= 0.0f || m_motor->getValue() <= m_motor->getMin()) {
        stop();
        m_running = false;
    } else if (!m_running) {
        startPeriodic(kPeriodMs);
        m_running = true;
    }
}

void CUICSimBobbinWinder::onTimer()
{
    float level = m_fillLevel->getValue() + kStep;
    if (level > 1.0f) level = 1.0f;
    m_fillLevel->setValue(level);
}

}  // namespace UICSim

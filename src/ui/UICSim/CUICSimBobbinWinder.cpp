/*
 * Keeps three emulator item models and one display parameter in step, changing item values only by
 * request. Every model notification arrives in onModelChanged, which settles the switch first and
 * then starts or stops the timer. Ticks merely ask for new values; the emulator's answers come
 * back as notifications and decide what happens next.
 */
#include "ui/UICSim/CUICSimBobbinWinder.h"

#include "parameters/PARI/CParameter.h"

namespace UICSim {

CUICSimBobbinWinder::CUICSimBobbinWinder()
    : m_fillLevel(new CUICSimModelPFEItem(kFillLevelItem, 0)),
      m_motor(new CUICSimModelPFEItem(kMotorItem, 0)),
      m_switch(new CUICSimModelPFEItem(kSwitchItem, 0))
{
    m_fillLevel->attach(this);
    m_motor->attach(this);
    m_switch->attach(this);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kWinderParameter, true);
}

CUICSimBobbinWinder::~CUICSimBobbinWinder()
{
    leaveAll();
    stop();
    m_fillLevel->detach(this);
    m_motor->detach(this);
    m_switch->detach(this);
}

void CUICSimBobbinWinder::onModelChanged()
{
    followSwitch();
    if (m_fillLevel->getValue() <= 0.0f || m_motor->getValue() <= m_motor->getMin()) {
        stop();
        m_running = false;
    } else if (!m_running) {
        // The m_running test matters because a raised level comes back as a notification, which
        // would otherwise restart the period.
        startPeriodic(kPeriodMs);
        m_running = true;
    }
}

void CUICSimBobbinWinder::onTimer()
{
    // Read before this tick's request: a tick at 0.8 asks for 1.0 and leaves the switch alone.
    const bool full = m_fillLevel->getValue() >= 1.0f;
    float level = m_fillLevel->getValue() + kStep;
    if (level > 1.0f) level = 1.0f;
    m_fillLevel->setValue(level);
    if (full) m_switch->setValue(0.0f);
}

void CUICSimBobbinWinder::receive(const PARI::CMsgPARParameterChanged& message)
{
    const PARI::CParameter* parameter = message.getParameter().get();
    const PARI::CVariant* value = parameter != nullptr ? parameter->getValue(PARI::CParameter::Temp, true) : nullptr;
    if (value == nullptr || !value->isScalar()) return;
    m_flagKnown = true;
    m_flagOn = value->getBool();
    if (m_switchKnown && m_flagOn != m_switchOn) m_switch->setValue(m_flagOn ? 1.0f : 0.0f);
}

void CUICSimBobbinWinder::followSwitch()
{
    if (!m_switch->isReported()) return;
    const bool on = m_switch->getValue() != 0.0f;
    // Fill and motor notifications end here; going on would send the old switch state over a flag
    // that has just changed.
    if (m_switchKnown && on == m_switchOn) return;
    m_switchKnown = true;
    m_switchOn = on;
    if (m_flagKnown && m_flagOn != m_switchOn) sendBool(kWinderParameter, m_switchOn);
}

}  // namespace UICSim

/*
 * Connects a parameter adapter to a painted dial. While created, the model observes the adapter
 * and passes each change on to its own observers; when the dial is painted, the drawer asks the
 * model for its value, which is read from the adapter at that moment. Terminate undoes the
 * attachment before it gives up the model's own reference.
 */
#include "ui/UICSrc/CUICSrcModelKMTDirection.h"

#include <utility>

#include "framework/TCSI/Assertion.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSim/DialPointer.h"

namespace UICSrc {

CUICSrcModelKMTDirection::CAngleDrawer::CAngleDrawer(CUICSrcModelKMTDirection* model) : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

void CUICSrcModelKMTDirection::CAngleDrawer::drawEmpty(PegThing* thing)
{
    UICSim::drawDialPointer(thing, static_cast<double>(m_model->getValue()));
}

CUICSrcModelKMTDirection::CUICSrcModelKMTDirection(UICI::CUIParameters* parameters, std::int32_t sensorIndex)
    : m_sensorIndex(sensorIndex), m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
}

CUICSrcModelKMTDirection::~CUICSrcModelKMTDirection()
{
    dropAdapter();
}

bool CUICSrcModelKMTDirection::create()
{
    UIF::CUIFValueModel::addRef();
    if (m_adapter == nullptr) {
        m_adapter = m_parameters->getParamAdapter(getParameterId());
        m_adapter->addRef();
        m_adapter->attach(this);
    }
    // A painter that already exists is kept, so a repeated create does not replace one handed out
    // by getBitmapProvider.
    if (m_painter.isNull()) m_painter = new CAngleDrawer(this);
    return true;
}

void CUICSrcModelKMTDirection::terminate()
{
    dropAdapter();
    m_painter = nullptr;
    // Last: it may delete the model.
    UIF::CUIFValueModel::release();
}

// Called from both terminate and the destructor; the second call finds a null pointer and does
// nothing. Detaching comes before the release, since the adapter may not outlive it.
void CUICSrcModelKMTDirection::dropAdapter()
{
    if (m_adapter == nullptr) return;
    m_adapter->detach(this);
    std::exchange(m_adapter, nullptr)->release();
}

float CUICSrcModelKMTDirection::getMax()
{
    return m_adapter != nullptr ? m_adapter->getMax() : 0.0f;
}

float CUICSrcModelKMTDirection::getMin()
{
    return m_adapter != nullptr ? m_adapter->getMin() : 0.0f;
}

float CUICSrcModelKMTDirection::getValue()
{
    return m_adapter != nullptr ? m_adapter->getValue() : 0.0f;
}

}  // namespace UICSrc

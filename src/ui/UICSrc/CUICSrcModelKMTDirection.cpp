#include "ui/UICSrc/CUICSrcModelKMTDirection.h"

#include <algorithm>
#include <utility>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegThing.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSim/SinCos.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSrc {

CUICSrcModelKMTDirection::CAngleDrawer::CAngleDrawer(CUICSrcModelKMTDirection* model) : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

void CUICSrcModelKMTDirection::CAngleDrawer::drawEmpty(PegThing* thing)
{
    if (thing == nullptr) return;
    const PegRect& box = thing->mClient;
    const int cx = (box.wLeft + box.wRight) / 2;
    const int cy = (box.wTop + box.wBottom) / 2;
    std::int16_t s = 0;
    std::int16_t c = 0;
    UICSim::getSinCos(UICSim::degreesToAngle(static_cast<double>(m_model->getValue())), &s, &c);
    const int r = std::min(box.Width(), box.Height()) / 2 - 4;
    const int dx = c * r / 1024;
    const int dy = s * r / 1024;
    thing->Line(cx, cy, cx + dx, cy - dy, kPointerColour, 1);
    if (!UIF::CUIFWidget::isWidget(thing)) return;
    auto* widget = static_cast<UIF::CUIFWidget*>(thing);
    widget->drawScreenPrimitive(PegRect(cx - 3, cy - 3, cx + 3, cy + 3), PegColor(kCentreColour, kCentreColour, CF_FILL), 1);
    widget->drawScreenPrimitive(PegRect(cx + dx - 3, cy - dy - 3, cx + dx + 3, cy - dy + 3), PegColor(kTipColour, kTipColour, CF_FILL), 1);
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

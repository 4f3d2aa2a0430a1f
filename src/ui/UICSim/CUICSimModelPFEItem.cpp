/*
 * Mirrors one emulator item in m_value, which changes in the two message handlers alone. A
 * description brings value, factor and range together, while later reports bring just the value.
 * State is stored before notifyAll, so observers read the new values. The dial painter points back
 * to the model without owning it and is cut loose when the model ends.
 */
#include "ui/UICSim/CUICSimModelPFEItem.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICSim/DialPointer.h"

namespace UICSim {

CUICSimModelPFEItem::CUICSimModelPFEItem(const std::string& itemName, std::int32_t angleFlag)
    : m_angleFlag(angleFlag), m_itemName(itemName)
{
    setItemId(itemName);
    observeItem(itemName, true);
}

CUICSimModelPFEItem::~CUICSimModelPFEItem()
{
    // Off the channels before the parts go.
    leaveAll();
    if (!m_painter.isNull()) m_painter->forgetModel();
}

UIF::IUIFBitmapProvider* CUICSimModelPFEItem::getBitmapProvider()
{
    if (m_angleFlag == 0) return nullptr;
    if (m_painter.isNull()) m_painter = new CAngleDrawer(this);
    return m_painter.get();
}

float CUICSimModelPFEItem::getNumericValue()
{
    return static_cast<float>(m_value * m_factor);
}

void CUICSimModelPFEItem::setValue(float value)
{
    send(m_itemName, static_cast<double>(value));
}

void CUICSimModelPFEItem::setMin(float value)
{
    if (value == m_min) return;
    m_min = value;
    notifyAll();
}

void CUICSimModelPFEItem::setMax(float value)
{
    if (value == m_max) return;
    m_max = value;
    notifyAll();
}

void CUICSimModelPFEItem::onItemInitialized(const PFEI::CMsgPFEItemInitialized& message)
{
    if (message.getFactor() == 0.0 || message.getItemId() != m_itemName) return;
    m_reported = true;
    m_value = message.getValue();
    m_factor = message.getFactor();
    // Bounds set to exactly 0 and 1 cannot be told from the initial ones and are replaced as well.
    if (m_min == 0.0f && m_max == 1.0f) {
        m_min = static_cast<float>(message.getRangeMin());
        m_max = static_cast<float>(message.getRangeMax());
    }
    notifyAll();
}

void CUICSimModelPFEItem::onItemValueChanged(const PFEI::CMsgPFEItemValueChanged& message)
{
    // Set before the comparison, so a first report of 0, equal to the initial m_value, still
    // counts although it notifies nobody.
    m_reported = true;
    if (message.getValue() == m_value) return;
    m_value = message.getValue();
    notifyAll();
}

CUICSimModelPFEItem::CAngleDrawer::CAngleDrawer(CUICSimModelPFEItem* model) : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

void CUICSimModelPFEItem::CAngleDrawer::drawEmpty(PegThing* thing)
{
    if (m_model == nullptr) return;
    const double turns = static_cast<double>(m_model->getValue()) - static_cast<double>(m_model->getDefault());
    // With a default of 0, a value of 0.25 gives 180 degrees, a quarter turn from up.
    drawDialPointer(thing, turns * 360.0 + 90.0);
}

}  // namespace UICSim

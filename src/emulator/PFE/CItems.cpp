/*
 * Links the operating items to the messages of the user's side: an input item turns a change
 * message into setValue, an output item describes itself and then sends its changes. The item id
 * read by resolve is the key on both sides, so resolve has to run before initializeItem.
 */
#include "emulator/PFE/CItems.h"

#include "emulator/PFE/ExpressionLock.h"
#include "emulator/PFE/TraceChannel.h"

namespace PFE {

void CInputItem::resolve()
{
    CInputExpression::resolve();
    m_itemId = readText("ItemId");
}

void CInputItem::initializeItem(TokenPtr)
{
    // Observing comes first, so that a change sent in answer to the announcement already finds its
    // receiver.
    observeItem(m_itemId, true);
    PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedSender::send(m_itemId, getKind(), false, std::string(), 0.0, 0.0, 0.0, 0.0, std::string());
}

void CInputItem::receive(std::string itemId, double value)
{
    if (itemId != m_itemId) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "item '", itemId, "' set to ", value);
    setValue(value);
}

void COutputItem::resolve()
{
    COutputExpression::resolve();
    m_itemId = readText("ItemId");
    m_description = readText("Description");
    m_factor = readFloat("Factor");
    m_rangeMin = readFloat("RangeMin");
    m_rangeMax = readFloat("RangeMax");
    m_unit = readText("Unit");
}

// The description goes out under the lock, so that every later change is reported after it.
void COutputItem::initializeItem(TokenPtr)
{
    OSSI::CMutexGuard guard(expressionLock());
    PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedSender::send(m_itemId, getKind(), true, m_description, getValue(), m_factor, m_rangeMin,
                                       m_rangeMax, m_unit);
    m_announced = true;
}

void COutputItem::onValueChanged(double value)
{
    // A change before the announcement needs no message, since the announcement carries the value
    // current at that moment.
    if (m_announced) PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedSender::send(m_itemId, value);
}

}  // namespace PFE

/*
 * Passes the value, maximum and items of an inner list model on to its users. The inner list
 * exists from create to terminate; outside that span value and maximum read -1 and no item is
 * found. Its changes reach the observers of this model and of the help model.
 */
#include "ui/UICSew/CUICSewModelFootList.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICUtil/CUIModelVectorParam.h"

namespace UICSew {

CUICSewModelFootList::CUICSewModelFootHelp::CUICSewModelFootHelp(CUICSewModelFootList* footList) : m_footList(footList)
{
    QEL_ASSERT(footList != nullptr);
}

const char* CUICSewModelFootList::CUICSewModelFootHelp::getHelpTopic()
{
    UIF::CUIFPresentationModel* item = m_footList->getItemModel(m_index);
    if (item == nullptr) return "";
    const char* topic = item->getHelpTopic();
    return topic != nullptr ? topic : "";
}

CUICSewModelFootList::CUICSewModelFootList() = default;

CUICSewModelFootList::~CUICSewModelFootList()
{
    if (!m_list.isNull()) m_list->detach(this);
}

bool CUICSewModelFootList::create()
{
    UIF::CUIFValueModel::addRef();
    m_list = new UICUtil::CUIModelVectorParam(kAlternativesPar, kChosenPar, kPrefix, nullptr, nullptr);
    m_list->attach(this);
    m_help = new CUICSewModelFootHelp(this);
    return true;
}

void CUICSewModelFootList::terminate()
{
    if (!m_list.isNull()) m_list->detach(this);
    m_list = nullptr;
    m_help = nullptr;
    // Gives back the reference taken in create. It may be the last one, so no member may be
    // touched after it.
    UIF::CUIFValueModel::release();
}

float CUICSewModelFootList::getMax()
{
    return m_list.isNull() ? -1.0f : m_list->getMax();
}

float CUICSewModelFootList::getValue()
{
    return m_list.isNull() ? -1.0f : m_list->getValue();
}

UIF::CUIFPresentationModel* CUICSewModelFootList::getItemModel(float value)
{
    if (m_list.isNull() || value < 0.0f || value > m_list->getMax()) return nullptr;
    return m_list->getItemModel(value);
}

void CUICSewModelFootList::setValue(float value)
{
    // The help follows even a value that the list refuses; getHelpTopic then finds no item and
    // returns an empty string.
    if (!m_help.isNull()) m_help->setIndex(value);
    if (!m_list.isNull() && value >= getMin() && value <= getMax()) m_list->setValue(value);
}

void CUICSewModelFootList::onModelChanged()
{
    if (!m_help.isNull()) m_help->notifyAll();
    notifyAll();
}

}  // namespace UICSew

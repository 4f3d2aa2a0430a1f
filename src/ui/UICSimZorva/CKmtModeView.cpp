/*
 * Forwards the mode model's value and change notices without keeping that model alive. The stored
 * pointer is therefore compared with the current instance in source() before each later use, and
 * not dereferenced unless they match.
 */
#include "ui/UICSimZorva/CKmtModeView.h"

#include "ui/UICZorva/CUIModelKMTMode.h"

namespace UICSimZorva {

CKmtModeView::CKmtModeView() : m_source(UICZorva::CUIModelKMTMode::getInstance())
{
    m_source->attach(this);
}

CKmtModeView::~CKmtModeView()
{
    if (UICZorva::CUIModelKMTMode* model = source()) model->detach(this);
}

UICZorva::CUIModelKMTMode* CKmtModeView::source() const
{
    return UICZorva::CUIModelKMTMode::findInstance() == m_source ? m_source : nullptr;
}

float CKmtModeView::getValue()
{
    UICZorva::CUIModelKMTMode* model = source();
    return model != nullptr ? model->getValue() : 3.0f;
}

}  // namespace UICSimZorva

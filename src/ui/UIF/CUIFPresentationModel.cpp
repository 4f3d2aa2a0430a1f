/*
 * Supplies the fixed answers of a model without display state: enabled and visible, neither active
 * nor selected, no help topic. The setters discard their argument, so a getter answers the same
 * after a set.
 */
#include "ui/UIF/CUIFPresentationModel.h"

namespace UIF {

const char* CUIFPresentationModel::getHelpTopic()
{
    return nullptr;
}

bool CUIFPresentationModel::isActive()
{
    return false;
}

bool CUIFPresentationModel::isEnabled()
{
    return true;
}

bool CUIFPresentationModel::isSelected()
{
    return false;
}

bool CUIFPresentationModel::isVisible()
{
    return true;
}

void CUIFPresentationModel::customizeWidget(CUIFWidget*) {}

void CUIFPresentationModel::setActive(bool) {}

void CUIFPresentationModel::setEnabled(bool) {}

void CUIFPresentationModel::setSelected(bool) {}

void CUIFPresentationModel::setVisible(bool) {}

}  // namespace UIF

/*
 * Stores the display's width and height in the window manager's shared fields.
 */
#include "ui/UICZorva/MainDisplaySize.h"

#include "ui/UUII/IUUIWindowManager.h"

namespace UICZorva {

void setMainDisplaySize()
{
    UUII::IUUIWindowManager::displayWidth.store(480);
    UUII::IUUIWindowManager::displayHeight.store(272);
}

}  // namespace UICZorva

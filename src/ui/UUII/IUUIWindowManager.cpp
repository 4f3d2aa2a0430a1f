/*
 * Defaults for a window manager: the client takes the class-wide display size, and closing is left
 * to the host.
 */
#include "ui/UUII/IUUIWindowManager.h"

namespace UUII {

IUUIWindowManager::~IUUIWindowManager() = default;

void IUUIWindowManager::getSize(std::int32_t& width, std::int32_t& height)
{
    width = displayWidth.load();
    height = displayHeight.load();
}

void IUUIWindowManager::onWindowCreated() {}

bool IUUIWindowManager::onCloseRequested()
{
    return false;
}

}  // namespace UUII

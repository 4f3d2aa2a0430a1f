/*
 * Keeps the installed display in an atomic pointer: the release store pairs with the acquire load,
 * so a thread that gets the pointer also sees the writes made before its install.
 */
#include "interfaces/DSSI/IDisplayWindow.h"

#include <atomic>

namespace DSSI {

namespace {

constinit std::atomic<IDisplayWindow*> s_display{nullptr};

}  // namespace

IDisplayWindow* IDisplayWindow::getInstance()
{
    return s_display.load(std::memory_order_acquire);
}

void IDisplayWindow::setInstance(IDisplayWindow* display)
{
    s_display.store(display, std::memory_order_release);
}

}  // namespace DSSI

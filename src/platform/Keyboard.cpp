/*
 * Keeps one process-wide flag; relaxed order is enough because no other data depends on it.
 */
#include "platform/Keyboard.h"

#include <atomic>

namespace host {

namespace {

std::atomic<bool> s_ctrlHeld{false};

}  // namespace

void setCtrlKeyHeld(bool held)
{
    s_ctrlHeld.store(held, std::memory_order_relaxed);
}

bool isCtrlKeyHeld()
{
    return s_ctrlHeld.load(std::memory_order_relaxed);
}

}  // namespace host

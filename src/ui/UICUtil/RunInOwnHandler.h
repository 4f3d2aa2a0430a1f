// Runs work in an event handler of its own on a thread, after what is queued there now: a
// reactive object takes no event while its handler runs, so work that runs a modal loop (a box,
// a modal window) started from a handler must not run inside it, or that object's later events
// and messages wait until the loop ends.
#pragma once

#include <functional>

namespace OXF {
class OMThread;
}

namespace UICUtil {

// The thread must take the event (a refusal is a failed check).
void runInOwnHandler(OXF::OMThread* thread, std::function<void()> work);

}  // namespace UICUtil

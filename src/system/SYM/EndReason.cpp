/*
 * Keeps one text for the whole process behind a mutex; the first note fills it, and a clear lets
 * the next note count as first again.
 */
#include "system/SYM/EndReason.h"

#include <mutex>

namespace SYM {

namespace {

struct Reason {
    std::mutex mutex;
    std::string text;
};

Reason& reason()
{
    static Reason r;
    return r;
}

}  // namespace

void noteEndReason(const std::string& text)
{
    Reason& r = reason();
    std::lock_guard lock(r.mutex);
    // An empty text stands for no reason, so noting an empty string leaves the slot open.
    if (r.text.empty()) r.text = text;
}

std::string getEndReason()
{
    Reason& r = reason();
    std::lock_guard lock(r.mutex);
    return r.text;
}

void clearEndReason()
{
    Reason& r = reason();
    std::lock_guard lock(r.mutex);
    r.text.clear();
}

}  // namespace SYM

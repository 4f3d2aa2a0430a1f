#include "messaging/MSGI/MessageCaches.h"

#include <utility>
#include <vector>

namespace MSGI {

namespace {

struct CListedValues {
    std::mutex mutex;
    std::vector<std::pair<void*, void (*)(void*)>> caches;
    std::vector<void (*)()> classes;
};

// Never destroyed: caches of static objects may take values until the end.
CListedValues& listed()
{
    static auto* values = new CListedValues;
    return *values;
}

}  // namespace

void listLastValue(void* cache, void (*reset)(void*))
{
    CListedValues& values = listed();
    std::lock_guard lock(values.mutex);
    values.caches.emplace_back(cache, reset);
}

void listLastValues(void (*reset)())
{
    CListedValues& values = listed();
    std::lock_guard lock(values.mutex);
    values.classes.push_back(reset);
}

// Outside the list's lock: a reset takes its class's own lock.
void resetLastValues()
{
    std::vector<std::pair<void*, void (*)(void*)>> caches;
    std::vector<void (*)()> classes;
    {
        CListedValues& values = listed();
        std::lock_guard lock(values.mutex);
        caches = values.caches;
        classes = values.classes;
    }
    for (const auto& [cache, reset] : caches) reset(cache);
    for (void (*reset)() : classes) reset();
}

}  // namespace MSGI

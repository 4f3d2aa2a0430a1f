/*
 * Keeps a process-wide table of named callbacks and turns their current answers into one text. The
 * id that add returns is what remove needs; describe collects the sizes under the table's lock,
 * then sorts and formats its own copies without it.
 */
#include "framework/OSSI/CMemoryHolders.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace OSSI::CMemoryHolders {

namespace {

struct CEntry {
    Holder id;
    std::string name;
    std::function<std::size_t()> bytes;
};

struct CTable {
    std::mutex lock;
    std::vector<CEntry> entries;
    Holder last = 0;
};

// Never destroyed: holders may leave while the program ends.
CTable& table()
{
    static CTable* const holders = new CTable;
    return *holders;
}

}  // namespace

Holder add(std::string name, std::function<std::size_t()> bytes)
{
    CTable& holders = table();
    std::lock_guard guard(holders.lock);
    holders.entries.push_back(CEntry{++holders.last, std::move(name), std::move(bytes)});
    return holders.last;
}

void remove(Holder holder)
{
    CTable& holders = table();
    std::lock_guard guard(holders.lock);
    std::erase_if(holders.entries, [&](const CEntry& entry) { return entry.id == holder; });
}

std::string describe(std::size_t atLeast)
{
    std::vector<std::pair<std::size_t, std::string>> held;
    {
        CTable& holders = table();
        std::lock_guard guard(holders.lock);
        for (const CEntry& entry : holders.entries) {
            // Runs under the table's lock, which is not recursive, so a callback must not call
            // add, remove or describe. In return, no callback is still running here once its
            // remove has returned.
            const std::size_t bytes = entry.bytes();
            if (bytes >= atLeast) held.emplace_back(bytes, entry.name);
        }
    }
    // Stable, so holders of equal size stay in the order they were added.
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    for (const auto& [bytes, name] : held) {
        if (!text.empty()) text += ", ";
        text += name + " " + std::to_string(bytes / 1024) + " kB";
    }
    return text;
}

}  // namespace OSSI::CMemoryHolders

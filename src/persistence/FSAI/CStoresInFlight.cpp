/*
 * Keeps one process-wide list of file replacements under way, guarded by a single mutex, and lets
 * the end of the process settle them. The id from begin goes to startCommit and then to finish,
 * while endAll closes the list to newcomers and waits for commits. Since startCommit and endAll
 * take the same lock, a replacement is either marked as committing before the end and waited for,
 * or refused.
 */
#include "persistence/FSAI/CStoresInFlight.h"

#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace FSAI {

namespace {

struct CReplacement {
    std::string temporary;
    bool committing = false;
};

struct CInFlightList {
    std::mutex lock;
    std::condition_variable committed;
    std::map<CStoresInFlight::CId, CReplacement> replacements;
    // Starts at 1 because begin answers 0 for failure.
    CStoresInFlight::CId next = 1;
    bool ended = false;
};

// Never destroyed: writers on other threads may still finish while the process ends.
CInFlightList& inFlight()
{
    static CInFlightList* list = new CInFlightList;
    return *list;
}

}  // namespace

CStoresInFlight::CId CStoresInFlight::begin(const std::string& temporary, const std::function<bool()>& create)
{
    CInFlightList& list = inFlight();
    std::lock_guard guard(list.lock);
    // Made under the lock: the end never misses a file that is being made.
    if (list.ended || !create()) return 0;
    const CId id = list.next++;
    list.replacements[id] = CReplacement{temporary, false};
    return id;
}

bool CStoresInFlight::startCommit(CId id)
{
    CInFlightList& list = inFlight();
    std::lock_guard guard(list.lock);
    const auto found = list.replacements.find(id);
    if (list.ended || found == list.replacements.end()) return false;
    found->second.committing = true;
    return true;
}

void CStoresInFlight::finish(CId id)
{
    CInFlightList& list = inFlight();
    std::lock_guard guard(list.lock);
    list.replacements.erase(id);
    list.committed.notify_all();
}

bool CStoresInFlight::endAll(std::chrono::milliseconds limit)
{
    CInFlightList& list = inFlight();
    std::unique_lock guard(list.lock);
    list.ended = true;
    for (auto& [id, replacement] : list.replacements) {
        // Unlinking takes away the name while a writer may still hold the file open; its
        // startCommit then answers false.
        if (!replacement.committing) ::unlink(replacement.temporary.c_str());
    }
    // Only committing entries stay, so the wait below ends once finish has erased the last of
    // them.
    std::erase_if(list.replacements, [](const auto& entry) { return !entry.second.committing; });
    return list.committed.wait_for(guard, limit, [&list] { return list.replacements.empty(); });
}

bool CStoresInFlight::hasEnded()
{
    CInFlightList& list = inFlight();
    std::lock_guard guard(list.lock);
    return list.ended;
}

void CStoresInFlight::reopen()
{
    CInFlightList& list = inFlight();
    std::lock_guard guard(list.lock);
    list.ended = false;
}

}  // namespace FSAI

// The process-wide command locks: for every lock number a first-come-first-served queue of
// lock items; the item at the head holds the lock. A lock item belongs to one lock command
// and lives on that command's thread: when it is (or becomes) the head it is told with an
// event there and calls the command back, so that the locked section always starts on its
// own session's thread, whichever thread released the lock. Queues of all threads are
// guarded by their own mutex, the table by one lock.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>

#include "framework/OXF/OMReactive.h"

namespace CMDI {

class CCmdLockManager {
public:
    // What a lock item calls back, on the item's thread.
    class ILockHolder {
    public:
        virtual ~ILockHolder();
        virtual void onLockGranted() = 0;
    };

    class CCmdLockItem : public OXF::OMReactive {
    public:
        // Starts its behaviour on the thread (a failed check when it cannot).
        CCmdLockItem(ILockHolder& holder, OXF::OMThread* thread);
        ~CCmdLockItem() override;

    private:
        int rootTakeEvent() override;

        ILockHolder& m_holder;
    };

    class CLockQueue {
    public:
        // Appends the item; one that becomes the head is granted the lock at once.
        void enqueue(CCmdLockItem& item);
        // Takes the item out; when it held the lock, the next one holds it now and is told.
        // An item not in the queue changes nothing.
        void remove(CCmdLockItem& item);
        bool holds(const CCmdLockItem& item);

    private:
        std::mutex m_mutex;
        std::list<CCmdLockItem*> m_items;
    };

    // The queue of the lock number, made on first use and kept.
    static CLockQueue& getLockQueue(std::int32_t id);
};

}  // namespace CMDI

// Message queues of threads, addressed by number as the host's thread messages are: a thread
// makes its queue, any thread posts small messages to the queue's id, and the owner takes them
// in order, waiting while there are none. A quit message ends the owner's loop.
//
//     host::ThreadMessageQueue queue;                       // on the owning thread
//     host::ThreadMessageQueue::post(queue.id(), {1024, 7, 0});   // from anywhere
//     host::ThreadMessage m;
//     while (queue.get(m)) { ... }                // false once quit was posted and all is taken
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

struct ThreadMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class ThreadMessageQueue {
public:
    // Registered under a new id (never 0).
    ThreadMessageQueue();
    // Posts to the id fail from now on; what is queued is dropped.
    ~ThreadMessageQueue();
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    std::uint32_t id() const { return m_id; }
    // Waits for the next message; false once a quit was posted and nothing is left.
    bool get(ThreadMessage& message);
    // The next message without waiting; false when there is none.
    bool peek(ThreadMessage& message);
    // Messages waiting.
    std::size_t pending() const;

    // False when no queue has the id.
    static bool post(std::uint32_t id, const ThreadMessage& message);
    static bool postQuit(std::uint32_t id);

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::uint32_t m_id;
};

}  // namespace host

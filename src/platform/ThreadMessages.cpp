/*
 * Keeps a process-wide registry from queue ids to shared queue states, so a post needs only a
 * number. post and postQuit go through change, which finds the state under the registry lock and
 * alters it under the state's own lock; get and peek take messages from the front under that
 * second lock.
 */
#include "platform/ThreadMessages.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace host {

struct ThreadMessageQueue::State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<ThreadMessage> messages;
    bool quit = false;
};

namespace {

struct Queues {
    std::mutex lock;
    std::uint32_t lastId = 0;
    std::map<std::uint32_t, std::shared_ptr<ThreadMessageQueue::State>> byId;
};

Queues& queues()
{
    static auto* q = new Queues;  // outlives every queue, also those of static objects
    return *q;
}

template <class Change>
bool change(std::uint32_t id, Change&& what)
{
    std::shared_ptr<ThreadMessageQueue::State> state;
    {
        std::lock_guard guard(queues().lock);
        auto it = queues().byId.find(id);
        if (it == queues().byId.end()) return false;
        // The copied pointer keeps the state alive once the registry lock is released, even if the
        // queue is destroyed meanwhile; the two locks are never held together.
        state = it->second;
    }
    {
        std::lock_guard guard(state->lock);
        what(*state);
    }
    state->changed.notify_all();
    return true;
}

}  // namespace

ThreadMessageQueue::ThreadMessageQueue() : m_state(std::make_shared<State>())
{
    std::lock_guard guard(queues().lock);
    // After 4294967295 the counter wraps to 0, which is skipped, as are ids still in use.
    do {
        m_id = ++queues().lastId;
    } while (m_id == 0 || queues().byId.count(m_id) != 0);
    queues().byId[m_id] = m_state;
}

ThreadMessageQueue::~ThreadMessageQueue()
{
    std::lock_guard guard(queues().lock);
    queues().byId.erase(m_id);
}

bool ThreadMessageQueue::get(ThreadMessage& message)
{
    std::unique_lock guard(m_state->lock);
    m_state->changed.wait(guard, [&] { return !m_state->messages.empty() || m_state->quit; });
    // Messages are tested before quit, so what is queued is delivered first; quit is never
    // cleared, so later calls on an empty queue return false at once.
    if (m_state->messages.empty()) return false;
    message = m_state->messages.front();
    m_state->messages.pop_front();
    return true;
}

bool ThreadMessageQueue::peek(ThreadMessage& message)
{
    std::lock_guard guard(m_state->lock);
    if (m_state->messages.empty()) return false;
    message = m_state->messages.front();
    m_state->messages.pop_front();
    return true;
}

std::size_t ThreadMessageQueue::pending() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->messages.size();
}

bool ThreadMessageQueue::post(std::uint32_t id, const ThreadMessage& message)
{
    return change(id, [&](State& state) { state.messages.push_back(message); });
}

bool ThreadMessageQueue::postQuit(std::uint32_t id)
{
    return change(id, [](State& state) { state.quit = true; });
}

}  // namespace host

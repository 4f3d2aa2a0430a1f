// The ordered list of subsystem runners through which the system manager walks the subsystems
// one at a time, forwards or backwards, from a current position. While relations are resolved
// the list moves a subsystem that another one looks up in front of it, and that order holds for
// every later step. The runners are not owned: each ends itself at shut-down.
#pragma once

#include <cstddef>
#include <vector>

namespace SYMI {
class ISubSystemMGR;
}

namespace SYM {

class CSubSystemRunner;

class CSubSystemList {
public:
    // Traces the subsystem's name and appends its runner.
    void add(CSubSystemRunner* runner);
    void first() { m_position = 0; }
    // Only on a non-empty list.
    void last() { m_position = m_runners.empty() ? 0 : m_runners.size() - 1; }
    // One on; true while still inside the list.
    bool next();
    // One back when not on the first runner (true); otherwise false and the position stays.
    bool previous();
    // The runner at the position; null outside the list.
    CSubSystemRunner* current() const;
    bool isEmpty() const { return m_runners.empty(); }
    std::size_t size() const { return m_runners.size(); }
    // Positions on the first runner, from the front, whose resolved mark is not set.
    bool findFirstUnresolved();
    void markCurrentResolved();
    void broadcastSystemInitialized();
    void broadcastSystemCalibrated();
    // Sends the fatal error to every runner, from the first to the last.
    void broadcastFatalError();
    // The current runner's manager has looked up the used one: that one moves directly in front
    // of the current runner unless it is ahead already. False for a cycle (the used runner is
    // behind and already resolved); a null manager, the current runner's own manager and a
    // manager without runner are failed checks.
    bool resolveRelation(const SYMI::ISubSystemMGR* used);
    // The runners in list order (for tests and traces).
    const std::vector<CSubSystemRunner*>& runners() const { return m_runners; }

private:
    std::size_t m_position = 0;
    std::vector<CSubSystemRunner*> m_runners;
};

}  // namespace SYM

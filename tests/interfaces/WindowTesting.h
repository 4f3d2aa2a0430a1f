// Helpers of the window tests: a journal of what reached the test objects, a window watcher
// that records its notifications (and can be held in its handler), and the drive's window link
// that records the registrations it gets.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "support/HandlerGate.h"

namespace window_testing {

class Journal {
public:
    void add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Records "<label><window> in" or "... out".
class WindowWatcher : public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver,
                      public HandlerGate {
public:
    explicit WindowWatcher(Journal* journal, std::string label = "") : m_journal(journal), m_label(std::move(label)) {}
    void receive(const UMSI::CMsgUMSPositionWindowReached& m) override
    {
        {
            std::unique_lock lock(m_mutex);
            holdIfBlocked(lock);
        }
        m_journal->add(m_label + m.getWindowName() + (m.getInWindow() ? " in" : " out"));
    }

private:
    Journal* m_journal;
    std::string m_label;
};

// Records "+<window>" or "-<window>".
class DriveLink : public UMSI::CMsgUMSPositionRegisterWindow::CMsgUMSPositionRegisterWindowReceiver {
public:
    explicit DriveLink(Journal* journal) : m_journal(journal) {}
    void receive(const UMSI::CMsgUMSPositionRegisterWindow& m) override
    {
        m_journal->add((m.getAdd() ? "+" : "-") + m.getWindowName());
    }

private:
    Journal* m_journal;
};

// The entries that concern windows whose names begin with the prefix (other tests' windows
// are announced too when a receiver leaves every window).
inline std::vector<std::string> about(const std::vector<std::string>& entries, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& e : entries) {
        if (e.find(prefix) != std::string::npos) kept.push_back(e);
    }
    return kept;
}

}  // namespace window_testing

// Collects the lines of named log files in memory (at most 6000, the oldest dropped first)
// until a CMsgTCSWriteLogToFile names a folder and a file: then all lines of that file go into
// a new file of that name in the folder, each ended by CR LF, and are forgotten. The folder is
// resolved by the file-access factory, so it stays below the data root. A
// CMsgTCSEnableLogToFile switches the enabled flag that the users of log streams consult.
//
// Built on the trace controller's thread (which must be a worker thread of the thread
// manager); lines, both messages and the writing all run there.
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "system/TCS/CMsgTCSEnableLogToFile.h"
#include "system/TCS/CMsgTCSWriteLogToFile.h"

namespace TCS {

class CLogToFileController : public OXF::OMTableReactive<CLogToFileController>,
                            public CMsgTCSWriteLogToFile::CMsgTCSWriteLogToFileReceiver {
public:
    static constexpr std::size_t maximumEntries = 6000;

    // Receives CMsgTCSEnableLogToFile and sets the controller's flag.
    class CLogFileEnabler : public CMsgTCSEnableLogToFile::CMsgTCSEnableLogToFileReceiver {
    public:
        explicit CLogFileEnabler(CLogToFileController& controller) : m_controller(controller) {}
        void receive(const CMsgTCSEnableLogToFile& message) override;

    private:
        CLogToFileController& m_controller;
    };

    // Called on the thread given.
    explicit CLogToFileController(OXF::OMThread* thread);
    ~CLogToFileController() override;

    // Writes the collected lines of the file name (all names when it is empty) into a new
    // file in the folder.
    void writeLogFile(const std::string& prefix, const std::string& fileName);
    bool isEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_relaxed); }
    std::size_t getEntryCount() const { return m_entries.size(); }

    void receive(const CMsgTCSWriteLogToFile& message) override;

    // One state, running.
    enum State { ROOT, Running };

private:
    struct CChart;
    struct Entry {
        std::string fileName;
        std::string text;
    };

    void collect(std::string fileName, std::string text);
    // The statechart's action: the line the event carries.
    void collectTakenLine();

    std::atomic<bool> m_enabled{false};
    std::list<Entry> m_entries;
    CLogFileEnabler* m_enabler;
};

}  // namespace TCS

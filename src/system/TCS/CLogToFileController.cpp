/*
 * Collects lines of text under file names and, on request, writes the lines of one name or of all
 * names to files. Lines arrive as events and wait in m_entries; writeLogFile picks out those of a
 * name and forgets them only after their file has been closed with success. The list is bounded,
 * so old lines are lost if no request comes in time.
 */
#include "system/TCS/CLogToFileController.h"

#include <set>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMStatechart.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IWriter.h"
#include "system/TCS/TCSEvents.h"
#include "system/TCS/TraceChannel.h"

namespace TCS {

// The statechart as its rows.
struct CLogToFileController::CChart : OXF::OMChartOf<CLogToFileController, CChart> {
    static constexpr OXF::OMStateNode states[] = {{ROOT}, {Running, ROOT}};
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source trigger                  guard  actions                 target
        {Running, evTCSLogToFile::eventId, {},    &S::collectTakenLine,   OXF::OMStay},
    };
};

void CLogToFileController::CLogFileEnabler::receive(const CMsgTCSEnableLogToFile& message)
{
    m_controller.setEnabled(message.getEnable());
}

CLogToFileController::CLogToFileController(OXF::OMThread* thread)
    : OMTableReactive(thread), m_enabler(new CLogFileEnabler(*this))
{
    makeChart(CChart::table());
}

CLogToFileController::~CLogToFileController()
{
    // The enabler holds a reference to this controller and so must not outlive it.
    delete m_enabler;
}

void CLogToFileController::receive(const CMsgTCSWriteLogToFile& message)
{
    writeLogFile(message.getFilePrefix(), message.getFileName());
}

void CLogToFileController::collect(std::string fileName, std::string text)
{
    // The new line goes in before the trimming, so at the limit the oldest lines are dropped,
    // whichever file they belong to.
    m_entries.push_back(Entry{std::move(fileName), std::move(text)});
    while (m_entries.size() > maximumEntries) m_entries.pop_front();
}

void CLogToFileController::writeLogFile(const std::string& prefix, const std::string& fileName)
{
    if (fileName.empty()) {
        std::set<std::string> names;
        // The names are copied out first because each call below removes entries, which would
        // break a loop running over m_entries itself.
        for (const Entry& entry : m_entries) names.insert(entry.fileName);
        for (const std::string& name : names) writeLogFile(prefix, name);
        return;
    }
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return;

    // An empty folder is the data root itself (a leading "/" would make the path absolute).
    std::string path = FSAI::IAbstractFactory::toForwardSlashes(prefix);
    // Prefix "logs" and file name "a.txt" give "logs/a.txt"; an empty prefix gives "a.txt".
    if (!path.empty() && path.back() != '/') path += '/';
    // Converted once more as a whole, because the file name can bring backslashes of its own.
    path = FSAI::IAbstractFactory::toForwardSlashes(path + fileName);

    // The factory refuses paths outside the data root (with an Error trace of its own).
    MMU::CRcPtr<FSAI::IWriter> file(files->openWriter(path, true));
    // Returning here leaves the entries in place, so a later request can still write them.
    if (file.isNull() || !file->isGood()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to create LogFile: ",
                  path);
        return;
    }
    for (const Entry& entry : m_entries) {
        if (entry.fileName != fileName) continue;
        file->write(entry.text.data(), static_cast<std::int32_t>(entry.text.size()));
        file->write("\r\n", 2);
    }
    // The lines are forgotten only once the file holding them is in place.
    if (!file->isGood()) file->discard();
    if (!file->close()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to write LogFile: ", path,
                  "; its lines are kept");
        return;
    }
    // fileName is a reference and must not refer to the string of an entry, which would be
    // destroyed while the comparison still uses it. The calls for all names pass the set's copies.
    m_entries.remove_if([&](const Entry& entry) { return entry.fileName == fileName; });
}

void CLogToFileController::collectTakenLine()
{
    // The cast relies on this action standing only in the row for evTCSLogToFile. The strings are
    // moved out, so the event's text must not be used afterwards.
    auto* line = static_cast<evTCSLogToFile*>(getCurrentEvent());
    collect(std::move(line->fileName), std::move(line->text));
}

}  // namespace TCS

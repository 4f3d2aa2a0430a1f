#include "system/TCS/CLogToFileController.h"

#include <set>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMStateOf.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IWriter.h"
#include "system/TCS/TCSEvents.h"
#include "system/TCS/TraceChannel.h"

namespace TCS {

namespace {

class CLogToFileController_ROOT final : public OXF::OMComponentStateOf<CLogToFileController> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CLogToFileController_running final : public OXF::OMLeafStateOf<CLogToFileController> {
    using OMLeafStateOf::OMLeafStateOf;
};

}  // namespace

void CLogToFileController::CLogFileEnabler::receive(const CMsgTCSEnableLogToFile& message)
{
    m_controller.setEnabled(message.getEnable());
}

CLogToFileController::CLogToFileController(OXF::OMThread* thread)
    : OMReactive(thread), m_enabler(new CLogFileEnabler(*this))
{
    m_root = new CLogToFileController_ROOT(*this, ROOT);
    m_running = new CLogToFileController_running(*this, Running, m_root, m_root);
    setRootState(m_root);
}

CLogToFileController::~CLogToFileController()
{
    delete m_enabler;
    delete m_running;
    delete m_root;
}

void CLogToFileController::receive(const CMsgTCSWriteLogToFile& message)
{
    writeLogFile(message.getFilePrefix(), message.getFileName());
}

void CLogToFileController::collect(std::string fileName, std::string text)
{
    m_entries.push_back(Entry{std::move(fileName), std::move(text)});
    while (m_entries.size() > maximumEntries) m_entries.pop_front();
}

void CLogToFileController::writeLogFile(const std::string& prefix, const std::string& fileName)
{
    if (fileName.empty()) {
        std::set<std::string> names;
        for (const Entry& entry : m_entries) names.insert(entry.fileName);
        for (const std::string& name : names) writeLogFile(prefix, name);
        return;
    }
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return;

    // An empty folder is the data root itself (a leading "/" would make the path absolute).
    std::string path = FSAI::IAbstractFactory::toForwardSlashes(prefix);
    if (!path.empty() && path.back() != '/') path += '/';
    path = FSAI::IAbstractFactory::toForwardSlashes(path + fileName);

    // The factory refuses paths outside the data root (with an Error trace of its own).
    MMU::CRcPtr<FSAI::IWriter> file(files->openWriter(path, true));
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
    m_entries.remove_if([&](const Entry& entry) { return entry.fileName == fileName; });
}

int CLogToFileController::defaultTransition(int)
{
    return m_running->enterDefault();
}

int CLogToFileController::takeEventIn(int)
{
    OXF::IOxfEvent* event = getCurrentEvent();
    if (!event->isTypeOf(evTCSLogToFile::eventId)) return 0;
    auto* line = static_cast<evTCSLogToFile*>(event);
    collect(std::move(line->fileName), std::move(line->text));
    return 1;
}

}  // namespace TCS

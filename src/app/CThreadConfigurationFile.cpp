/*
 * Loads the thread owners' settings through a loader into a map of its own and copies them from
 * there into the caller's map. The state of the input is asked twice: an error before streaming
 * means no configuration and the answer false, while a bad state after it only gives a warning,
 * and the entries loaded so far are still copied.
 */
#include "app/CThreadConfigurationFile.h"

#include <string>

#include "app/CConfigurationLoader.h"
#include "framework/THM/CConfigurationItem.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THM/TraceChannel.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/IStreamer.h"

namespace MAIN {

bool CThreadConfigurationFile::read(std::map<std::string, THM::CConfigurationItem*>& configuration)
{
    const char* name = THM::CThreadMgr::configurationFileName;
    // The ending ".xml" chooses XMLENV.
    SERI::CTextFileInput file(name, folder, SERI::kFormatByPath, 0);
    // State 2: no input (missing or empty file). A file that does not parse counts as read.
    if (file.getState() == SERI::IStreamer::kStateReadWriteError) {
        // Missing and empty files both end here; only a file that exists, in the folder or by its
        // bare name, is worth the warning.
        FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
        if (files != nullptr && (files->exists(std::string(folder) + "\\" + name) || files->exists(name))) {
            QEL_TRACE(THM::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, name,
                      " is empty: every thread owner runs with its defaults");
        }
        return false;
    }
    CConfigurationLoader::Map items;
    CConfigurationLoader loader(&items);
    file.streamComplexType(loader);
    if (file.getState() != SERI::IStreamer::kStateGood) {
        QEL_TRACE(THM::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, name,
                  " does not read as a thread configuration: the owners it does not configure run with their "
                  "defaults");
    }
    for (auto& [owner, item] : items) {
        // A new item is made so that it carries the mark kFromFile; the loader's own is deleted
        // below.
        auto* entry = new THM::CConfigurationItem(item->getPriority(), item->getStackSize(), item->getEventQueueSize(),
                                                  THM::CConfigurationItem::kFromFile);
        // emplace does not replace: an owner already in the caller's map keeps its entry, and the
        // new one must be deleted here.
        if (!configuration.emplace(owner, entry).second) delete entry;
        delete item;
    }
    return true;
}

}  // namespace MAIN

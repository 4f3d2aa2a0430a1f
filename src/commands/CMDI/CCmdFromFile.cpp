/*
 * Reads a script file into a composite during prepare and runs that composite on execute, passing
 * its outcome on. The composite is prepared in this command's session, so the loaded commands
 * share its state. s_loading counts the levels entered on this thread, so that files that include
 * each other come to an end.
 */
#include "commands/CMDI/CCmdFromFile.h"

#include "commands/CMDI/CCmdComposite.h"
#include "commands/CMDI/CScriptPath.h"
#include "commands/CMDI/TraceChannel.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

namespace {

// How deep the files being loaded on this thread include each other.
thread_local int s_loading = 0;

}  // namespace

CCmdFromFile::~CCmdFromFile()
{
    delete m_loaded;
}

void CCmdFromFile::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FileName", m_fileName);
}

std::vector<ICmd*> CCmdFromFile::getNestedCommands()
{
    return present({m_loaded});
}

void CCmdFromFile::doPrepare()
{
    if (m_loaded == nullptr) load();
    if (m_loaded != nullptr) {
        // Raised only around the nested prepare, where commands inside the file load theirs. A
        // file that includes itself is read at counts 0 to 15; at 16 load refuses it and m_loaded
        // stays null.
        ++s_loading;
        m_loaded->prepare(getSession());
        --s_loading;
    }
}

void CCmdFromFile::load()
{
    CScriptPath path;
    if (s_loading >= maxNesting) {
        QEL_TRACE(CMDI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "Script files nested deeper than ", std::int32_t(maxNesting), ": ", m_fileName);
    } else if (CScriptPath::split(m_fileName, path)) {
        SERI::CTextFileInput in(path.file, path.device, SERI::kFormatByPath, 0);
        if (in.isOK()) {
            m_loaded = new CCmdComposite;
            in.streamComplexType(*m_loaded);
            return;
        }
    }
    QEL_TRACE(CMDI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to load: ", m_fileName);
}

void CCmdFromFile::execute()
{
    if (m_loaded == nullptr) {
        notifyFailed();
        return;
    }
    m_loaded->start(this);
}

}  // namespace CMDI

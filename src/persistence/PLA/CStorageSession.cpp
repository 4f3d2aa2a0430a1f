/*
 * Moves one object between memory and an object archive, following its references, with a numbered
 * XML import file as second source for a load. The streamers are given the session itself, so
 * referred objects come back through the same load and store, and a shared depth counter bounds
 * that recursion. Loading tries the archive record first and the import file after it. Storing
 * writes the body to a string, hands out missing ids to referred objects, and puts the finished
 * record into the archive in memory. Nothing here reads or saves the archive's file: the caller
 * loads it before and saves it after.
 */
#include "persistence/PLA/CStorageSession.h"

#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PLA/CClassCatalog.h"
#include "persistence/PLA/CClassClassInputStreamer.h"
#include "persistence/PLA/CClassClassOutputStreamer.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/PLA/TraceChannel.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/IReference.h"

namespace PLA {

namespace {

// Counts one level of nesting while it lives.
class CDepth {
public:
    // Holds the session's own counter by reference, so each early return in load or store takes
    // its level back. Copies are ruled out because each copy would count down once more than was
    // counted up.
    explicit CDepth(int& depth) : m_depth(depth) { ++m_depth; }
    ~CDepth() { --m_depth; }
    CDepth(const CDepth&) = delete;
    CDepth& operator=(const CDepth&) = delete;

    // Past the deepest nesting allowed (traced with the class at which it happened).
    bool tooDeep(const IClassClass& record) const
    {
        // The level being entered is already counted here, so exactly kMaxDepth nested calls pass
        // and the next one is refused.
        if (m_depth <= CStorageSession::kMaxDepth) return false;
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CStorageSession: references nested too deep at ", record.getClassName());
        return true;
    }

private:
    int& m_depth;
};

}  // namespace

CStorageSession::CStorageSession(CClassCatalog& catalogue, CObjectArchive& archive)
    : m_catalogue(catalogue), m_archive(archive)
{
}

const IClassClass* CStorageSession::findClass(const std::string& className) const
{
    return m_catalogue.findClass(className);
}

// Builds the name from the last part of the catalogue path, the id and ".xml": a path of
// "a\b\Conf" with id 7 gives "Conf7.xml". An empty path, or one ending in a separator, gives an
// empty string, which the callers take as no import file.
std::string CStorageSession::importFileOf(const IClassClass& record, std::uint16_t id)
{
    const std::string& path = record.getImportFileName();
    const std::size_t separator = path.find_last_of("\\/");
    const std::string base = separator == std::string::npos ? path : path.substr(separator + 1);
    return base.empty() ? std::string() : base + std::to_string(id) + ".xml";
}

// The folder part of the same path, put under V: "a\b\Conf" gives "V:\a\b", and a bare "Conf"
// gives the root "V:\". Only the root form ends in a backslash, which the joining of folder and
// file has to allow for.
std::string CStorageSession::importFolderOf(const IClassClass& record)
{
    const std::string& path = record.getImportFileName();
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string("V:\\") : "V:\\" + path.substr(0, separator);
}

bool CStorageSession::load(SERI::IComplexType& object, const IClassClass& record, std::uint16_t id)
{
    // Counted before anything is read, so references going round in the stored data end in a
    // failed load instead of endless recursion.
    CDepth depth(m_depth);
    if (depth.tooDeep(record)) return false;
    const CObjectArchive::CRecord* stored = m_archive.find(record.getClassName(), id);
    bool loaded = stored != nullptr && loadFromArchive(object, stored->body);
    if (stored != nullptr && !loaded) {
        // A stored object that does not read costs only itself: its default is used instead.
        const std::string importFile = importFileOf(record, id);
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CStorageSession: ",
                  m_archive.getPath(), ": the stored ", record.getClassName(), " ", id, " does not read; ",
                  importFile.empty() ? std::string("it has no import file") : "its import file " + importFile + " is used");
    }
    const bool fromArchive = loaded;
    // Cleared only after the archive attempt, since nested loads during it share this text and may
    // have left their own problem there.
    m_importProblem.clear();
    if (!loaded) loaded = loadFromImportFile(object, record, id);
    // Set only on success; after a failure the object keeps its id but may be partly filled.
    if (loaded) object.setObjectId(id);
    // Only the outermost load records where the object came from and why it was missed; nested
    // loads would otherwise overwrite the answer for the object the caller asked for.
    if (m_depth == 1) {
        m_loadedFrom = !loaded ? std::string() : fromArchive ? m_archive.getPath() : importFileOf(record, id);
        m_missedBecause = loaded ? std::string() : m_importProblem;
    }
    return loaded;
}

bool CStorageSession::loadFromArchive(SERI::IComplexType& object, const std::string& body)
{
    // The body is read first, which gathers the references, and these are resolved in a second
    // step. The state is checked once after both.
    SERI::CBinaryBufferReader reader(body.data(), static_cast<std::int32_t>(body.size()));
    SERI::IStreamer::CReferenceList references;
    CClassClassInputStreamer streamer(&reader, &references, *this);
    streamer.streamComplexType(object);
    streamer.streamReferences();
    return streamer.getState() == SERI::IStreamer::kStateGood;
}

bool CStorageSession::loadFromImportFile(SERI::IComplexType& object, const IClassClass& record, std::uint16_t id)
{
    const std::string file = importFileOf(record, id);
    if (file.empty()) return false;
    const std::string folder = importFolderOf(record);
    SERI::CTextFileInput input(file, folder, SERI::kFormatXMLENV, 0);
    if (!input.isOK()) {
        // A missing import file means no stored object; one that is there but gives nothing to
        // read (no byte, or no markup) is damage.
        FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
        // Found as the reader finds it: in its folder, else by its name alone.
        const std::string inFolder = folder.back() == '\\' ? folder + file : folder + "\\" + file;
        const std::string found = files != nullptr && files->exists(inFolder) ? inFolder : file;
        if (files != nullptr && !files->exists(found)) {
            // Only the reason is kept here, without an error trace, because an absent file is an
            // ordinary miss. Without a file factory the reason stays empty.
            m_importProblem = "it is not stored in " + m_archive.getPath() + " and its import file " + file + " is missing";
        } else if (files != nullptr) {
            MMU::CRcPtr<FSAI::IReader> reader(files->openReader(found));
            bool holdsBytes = false;
            if (!reader.isNull() && reader->isGood()) {
                // The position after seeking to the end is the file's size, so zero means an empty
                // file and anything above it means content that did not parse.
                reader->seek(0, FSAI::kFromEnd);
                holdsBytes = reader->getPosition() > 0;
            }
            QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CStorageSession: ", file,
                      holdsBytes ? " does not parse: no " : " is empty: no ", object.getName(), " read from it");
            m_importProblem = "its import file " + file + (holdsBytes ? " does not parse" : " is empty");
        }
        return false;
    }
    input.streamComplexType(object);
    if (input.getState() != SERI::IStreamer::kStateGood) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CStorageSession: ", file,
                  " does not read as ", object.getName());
        m_importProblem = "its import file " + file + " does not read";
        return false;
    }
    // The text input has only gathered the references; they are loaded through this session, and
    // the outcome decides whether the whole load succeeds.
    return CClassClassInputStreamer::loadReferences(*input.getReferences(), *this);
}

bool CStorageSession::giveId(SERI::IComplexType& object, const IClassClass& record)
{
    // An id is taken when an object of the class is stored under it or has an import file.
    const std::string& className = record.getClassName();
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // The callback answers whether a candidate is taken. If id 3 is in the archive and id 4 has an
    // import file, both are turned down; a new object under id 4 would otherwise hide that file,
    // as the archive is asked first.
    const std::uint16_t id = m_catalogue.takeObjectId(record, [&](std::uint16_t candidate) {
        if (m_archive.contains(className, candidate)) return true;
        const std::string importFile = importFileOf(record, candidate);
        return files != nullptr && !importFile.empty() && files->exists(importFile);
    });
    if (id == 0) return false;
    object.setObjectId(id);
    // writeBody compares this count before and after streaming to notice ids given out meanwhile.
    ++m_idsGiven;
    return true;
}

// Writes the body and, with references, lets the flags take effect on the referred objects.
// Example: a referred object has id 0 when the body is written and gets 12 afterwards; the body
// still holds 0, so it is written again from the start and now carries 12. The repeat passes no
// flags.
bool CStorageSession::writeBody(SERI::IComplexType& object, std::uint32_t flags, bool withReferences,
                                std::string& body)
{
    body.clear();
    SERI::CBinaryBufferWriter writer(body);
    SERI::IStreamer::CReferenceList references;
    CClassClassOutputStreamer streamer(&writer, &references, *this, withReferences ? flags : 0);
    const std::uint32_t givenBefore = m_idsGiven;
    streamer.streamComplexType(object);
    std::vector<std::uint16_t> before;
    // Taken between body and references: these are the ids as they stood once the body was
    // written, before resolving the references can change them.
    for (const SERI::IReference* reference : references) before.push_back(reference->getReferencedId());
    streamer.streamReferences();
    writer.flush();
    if (streamer.getState() != SERI::IStreamer::kStateGood) return false;
    // A referred object that got its id only now: the body must carry the new id. An object
    // may resolve its references while it is written (a parameter packer does), so an id
    // handed out during the write counts as well.
    if (withReferences && m_idsGiven != givenBefore) return writeBody(object, flags, false, body);
    for (std::size_t i = 0; i < references.size(); ++i) {
        if (references[i]->getReferencedId() != before[i]) return writeBody(object, flags, false, body);
    }
    return true;
}

bool CStorageSession::store(SERI::IComplexType& object, const IClassClass& record, std::uint32_t lentFlags)
{
    // An object already being stored further up (references going round) is stored there.
    if (m_storing.count(&object) != 0) return true;
    CDepth depth(m_depth);
    if (depth.tooDeep(record)) return false;
    // The outermost object may be stored under id 0; only a referred one needs an id. With ids
    // withheld the store fails and leaves a mark, by which the handler knows to store again on its
    // worker while the caller waits.
    if (m_depth > 1 && object.getObjectId() == 0 && !m_giveIds) {
        m_needsNewIds = true;
        return false;
    }
    if (m_depth > 1 && object.getObjectId() == 0 && !giveId(object, record)) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CStorageSession: no object id left for ", record.getClassName());
        return false;
    }
    m_storing.insert(&object);
    std::string body;
    const bool written = writeBody(object, record.getFlags() | lentFlags, true, body);
    // Taken out before the result is checked, so a failed write does not leave the object marked
    // as being stored, which would make a later store of it report success without writing.
    m_storing.erase(&object);
    if (!written) return false;
    // Put only once the body is complete. Referred objects stored on the way may already be in the
    // archive when an outer one fails; the handler then does not save it.
    m_archive.put(record.getClassName(), object.getObjectId(), {object.getVersion(), std::move(body)});
    return true;
}

}  // namespace PLA

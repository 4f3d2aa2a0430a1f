// One request of the persistence thread: loads and stores against the class catalogue
// and one reading of the object archive. An object is read from its archive record, or
// else from its import file (XMLENV); the objects it refers to are loaded and stored
// through the catalogue as objects of their own, in the same session, so a store of an
// object and of the objects it refers to reaches the file in one piece (the caller saves
// the archive once the session is done).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace SERI {
class IComplexType;
}

namespace PLA {

class CClassCatalog;
class CObjectArchive;
class IClassClass;

class CStorageSession {
public:
    // Loads and stores nested deeper than this (references of references ...) fail.
    static constexpr int kMaxDepth = 16;

    CStorageSession(CClassCatalog& catalogue, CObjectArchive& archive);

    // A session that gives out no ids: a store that would need one fails quietly and
    // says so through needsNewIds. It streams objects into an archive that is not read,
    // away from the persistence thread.
    void giveNoIds() { m_giveIds = false; }
    bool needsNewIds() const { return m_needsNewIds; }

    const IClassClass* findClass(const std::string& className) const;

    // Object id of the class into the object; the object then carries that id. False when
    // there is no such object or it does not read.
    bool load(SERI::IComplexType& object, const IClassClass& record, std::uint16_t id);
    // Puts the object into the archive under the class and its id. An object referred to
    // that has id 0 first gets the next id of its class that neither a stored object nor an
    // import file has.
    bool store(SERI::IComplexType& object, const IClassClass& record, std::uint32_t lentFlags);

    // The import file of object id of a class: "D\B" gives the file "B<id>.xml" in the
    // folder "V:\D" (where the buffered file reader finds it, or by its bare name in the
    // data root when there is no such folder); the file
    // is empty when the class has none.
    static std::string importFileOf(const IClassClass& record, std::uint16_t id);
    static std::string importFolderOf(const IClassClass& record);

    // The file the last outermost load read its object from (the archive or the import
    // file); empty when it read nothing.
    const std::string& getLoadedFrom() const { return m_loadedFrom; }
    // Why the last outermost load read nothing, naming the file to blame ("its import file
    // MAC1.xml is missing"); empty when it read its object or when no file is to blame.
    const std::string& getMissedBecause() const { return m_missedBecause; }

private:
    bool loadFromArchive(SERI::IComplexType& object, const std::string& body);
    bool loadFromImportFile(SERI::IComplexType& object, const IClassClass& record, std::uint16_t id);
    bool writeBody(SERI::IComplexType& object, std::uint32_t flags, bool withReferences, std::string& body);
    bool giveId(SERI::IComplexType& object, const IClassClass& record);

    CClassCatalog& m_catalogue;
    CObjectArchive& m_archive;
    std::set<const SERI::IComplexType*> m_storing;
    int m_depth = 0;
    // Ids handed out so far in this session.
    std::uint32_t m_idsGiven = 0;
    bool m_giveIds = true;
    bool m_needsNewIds = false;
    std::string m_loadedFrom;
    std::string m_missedBecause;
    std::string m_importProblem;
};

}  // namespace PLA

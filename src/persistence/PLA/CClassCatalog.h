// The class catalogue: which classes the persistence manager stores, under which names,
// where their default objects (import files) lie, and the next object id to hand out per
// class. It is read from the XMLENV file "ClassCatalog.oba" of the data root, trying the
// name with the system version in front ("SimulatorHalvornZorva_V34.51.41_ClassCatalog.oba")
// first. It stands alone (the emulator reads one before the persistence manager exists)
// and is never written back: the ids it hands out are also skipped by the stored objects
// themselves.
//
// File: an object "PLA_CClassCatalog" with the collection "CLASS_CATALOG" of
// "PLA_CClassClass" records and the simple collection "nextObjIds" (one id per record,
// in record order; 1 where it is missing).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "persistence/PLA/IClassClass.h"

namespace PLA {

class CClassCatalog : public SERI::IComplexType {
public:
    static constexpr const char* kFileName = "ClassCatalog.oba";
    static constexpr const char* kTypeName = "PLA_CClassCatalog";

    // Reads the catalogue of the data root (an Error trace when there is none).
    CClassCatalog();
    // Reads the catalogue from that file only.
    explicit CClassCatalog(const std::string& fileName);
    ~CClassCatalog() override;
    CClassCatalog(const CClassCatalog&) = delete;
    CClassCatalog& operator=(const CClassCatalog&) = delete;

    bool isLoaded() const { return m_loaded; }
    // The file the catalogue was read from (the last one tried when none could be read).
    const std::string& getFileName() const { return m_fileName; }
    // The record of exactly that name, or null.
    const IClassClass* findClass(const std::string& className) const;
    std::size_t getClassCount() const { return m_classes.size(); }

    // The next id of the class (1 to 65535, going round) that isUsed does not claim, which
    // the catalogue then counts as given out; 0 when every id is used.
    std::uint16_t takeObjectId(const IClassClass& record, const std::function<bool(std::uint16_t)>& isUsed);

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

private:
    bool load(const std::string& fileName);
    void clear();
    void buildIndex();

    std::uint16_t m_objectId = 1;
    std::vector<IClassClass*> m_classes;
    std::deque<std::uint16_t> m_nextObjectIds;
    std::map<std::string, std::size_t> m_index;
    std::string m_fileName;
    bool m_loaded = false;
};

}  // namespace PLA

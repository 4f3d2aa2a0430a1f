/*
 * Reads the class records and their next object ids from a text file and answers lookups by name.
 * A load empties the catalogue, streams the file, evens out the id list and then builds the index.
 * The index holds positions that serve both the record list and the id list, so the two must stay
 * equally long and in the same order. Handing out an id changes only the list in memory.
 */
#include "persistence/PLA/CClassCatalog.h"

#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/PLA/TraceChannel.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/IComplexTypeFactory.h"
#include "serialisation/SERI/Serialize.h"
#include "system/VER/CVersionInfo.h"

namespace PLA {

namespace {

class CRecordFactory : public SERI::IComplexTypeFactory {
public:
    SERI::IComplexType* create(const std::string& typeName) override
    {
        return typeName == CClassClass::kTypeName ? new CClassClass : nullptr;
    }
};

}  // namespace

CClassCatalog::CClassCatalog()
{
    const std::string versioned = VER::makeSystemVersion().getText() + "_" + kFileName;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // A versioned file that exists but fails to load also leads on to the plain name.
    if (files != nullptr && files->exists(versioned) && load(versioned)) return;
    load(kFileName);
}

CClassCatalog::CClassCatalog(const std::string& fileName)
{
    load(fileName);
}

CClassCatalog::~CClassCatalog()
{
    clear();
}

void CClassCatalog::clear()
{
    // The catalogue owns its records, so pointers from findClass end here.
    for (IClassClass* record : m_classes) delete record;
    m_classes.clear();
    m_nextObjectIds.clear();
    m_index.clear();
}

void CClassCatalog::serialize(SERI::ISerContext& context)
{
    CRecordFactory factory;
    SERI::stream(context, "CLASS_CATALOG", m_classes, factory);
    SERI::stream(context, "nextObjIds", m_nextObjectIds);
}

bool CClassCatalog::load(const std::string& fileName)
{
    clear();
    m_loaded = false;
    m_fileName = fileName;
    SERI::CTextFileInput file(fileName, SERI::kFormatXMLENV);
    if (!file.isOK()) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CClassCatalog: cannot read ", fileName);
        return false;
    }
    file.streamComplexType(*this);
    if (file.getState() != SERI::IStreamer::kStateGood) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CClassCatalog: ", fileName,
                  " is damaged");
        // Drops the records read before the damage, so that a failed load leaves no classes to
        // find.
        clear();
        return false;
    }
    // Gives each record exactly one id, as takeObjectId indexes without a check: three records
    // with the ids {5} get {5, 1, 1}, and surplus ids are cut off.
    m_nextObjectIds.resize(m_classes.size(), 1);
    buildIndex();
    m_loaded = true;
    return true;
}

void CClassCatalog::buildIndex()
{
    for (std::size_t i = 0; i < m_classes.size(); ++i) {
        const std::string& name = m_classes[i]->getClassName();
        // emplace leaves an existing name alone, so a repeated record stays in the list but cannot
        // be found by name.
        if (!m_index.emplace(name, i).second) {
            QEL_TRACE(PLA::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                      "CClassCatalog: class listed twice, the first record holds: ", name);
        }
    }
}

const IClassClass* CClassCatalog::findClass(const std::string& className) const
{
    const auto found = m_index.find(className);
    return found == m_index.end() ? nullptr : m_classes[found->second];
}

std::uint16_t CClassCatalog::takeObjectId(const IClassClass& record, const std::function<bool(std::uint16_t)>& isUsed)
{
    const auto found = m_index.find(record.getClassName());
    // Compares addresses, so a record of another catalogue, or the second of two with one name,
    // gets 0 even though its name is known.
    if (found == m_index.end() || m_classes[found->second] != &record) return 0;
    std::uint16_t& next = m_nextObjectIds[found->second];
    // 0 means that no id was found and is never handed out, so a stored 0 starts at 1.
    std::uint16_t id = next == 0 ? 1 : next;
    // 65535 tries reach each id from 1 to 65535 once, wherever they start: from 65534 the order is
    // 65534, 65535, 1, 2.
    for (std::uint32_t tried = 0; tried < 0xFFFF; ++tried) {
        if (!isUsed(id)) {
            next = static_cast<std::uint16_t>(id == 0xFFFF ? 1 : id + 1);
            return id;
        }
        id = static_cast<std::uint16_t>(id == 0xFFFF ? 1 : id + 1);
    }
    return 0;
}

}  // namespace PLA

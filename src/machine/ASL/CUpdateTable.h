// The stored table of the sensor foot's firmware files ("KmtUpdateTable"): rows of the
// application revision each file holds and the hardware and bootloader revisions it fits, all
// written AA.BB. It decides whether the foot needs an update and names the file to take,
// "KMTApplication" AABB ".hex". A revision counts as AA x 100 + BB; the foot reports its
// versions as AABB, or "Invalid" (0). A row whose revisions are not two digits, a separator and
// two digits is never taken, so the file name is always of that form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace ASL {

class CKmtVersions;

class CKmtVersionElement : public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "ASL::CKmtVersionElement";

    CKmtVersionElement() = default;
    CKmtVersionElement(std::string hardware, std::string bootloader, std::string application)
        : m_hardware(std::move(hardware)), m_bootloader(std::move(bootloader)), m_application(std::move(application))
    {
    }

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    const std::string& getHardwareRevision() const { return m_hardware; }
    const std::string& getBootloaderRevision() const { return m_bootloader; }
    const std::string& getApplicationRevision() const { return m_application; }

    static SERI::IComplexType* create() { return new CKmtVersionElement; }

private:
    std::string m_hardware;
    std::string m_bootloader;
    std::string m_application;
    std::uint16_t m_objectId = 0;
};

class CUpdateTable : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kTypeName = "KmtUpdateTable";

    // The foot's version record; null is a failed check.
    explicit CUpdateTable(CKmtVersions* footVersions);
    ~CUpdateTable() override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    // Reading replaces the rows.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return m_version; }
    void setVersion(std::int32_t version) override { m_version = version; }
    SERI::IComplexType* create(const std::string& typeName) override;

    // The first row, in table order, with an application revision above the foot's and the
    // foot's bootloader and hardware revisions (sensor 0's, or sensor 1's when sensor 0 has
    // none) names the file; false when no row fits.
    bool isUpdateNecessary();
    // Keeps only the newest row (the later one among equals) and names its file; false, with
    // a message box, when the foot's application is newer than it, and for an empty table.
    bool selectNewestUpdate();
    void clearVersions();

    const std::string& getFileName() const { return m_fileName; }
    const std::vector<CKmtVersionElement*>& getVersions() const { return m_versions; }
    void addVersion(CKmtVersionElement* element) { m_versions.push_back(element); }

    // AA x 100 + BB of a revision written AA.BB (separated) or AABB; each pair is read up to
    // its first non-digit.
    static std::int32_t revisionNumber(const std::string& text, bool separated);

private:
    std::string footVersion(std::string (CKmtVersions::*getter)(std::int32_t) const) const;
    void nameFile(const CKmtVersionElement& element);

    std::string m_fileName;
    std::string m_date;
    std::string m_revision;
    std::int32_t m_version = 1;
    std::vector<CKmtVersionElement*> m_versions;
    CKmtVersions* m_footVersions;
    std::uint16_t m_objectId = 1;
};

}  // namespace ASL

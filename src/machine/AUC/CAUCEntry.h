// One backed-up catalogue entry: its name, its catalogue properties and its content record
// (CAUCEntryData.h), stored as the object "AUCEntry" in a backup catalogue. From backup
// version 4 on, the two design parameters of a ".exp" entry (79 colour information, 44
// thumbnail) live in side files "<stem>inf" and "<stem>bmp" beside the catalogue instead of in
// its property set; the thumbnail file holds the bitmap without the value's "bmp" tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "parameters/PARI/CReadParamSet.h"
#include "serialisation/SERI/IComplexType.h"

namespace SDDI {
class CDeviceCatalogReader;
class CDeviceCatalogWriter;
}  // namespace SDDI

namespace AUC {

class CAUCEntryData;

class CAUCEntry : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "AUCEntry";
    static constexpr std::int32_t kColourInformation = 79;  // EBY_DESIGN_COLOR_INFORMATION
    static constexpr std::int32_t kThumbnail = 44;          // QEL_THUMBNAIL
    static constexpr std::int32_t kNodeName = 76;           // QEL_CATALOG_NODE_NAME

    // Takes the record (null is a failed check).
    explicit CAUCEntry(CAUCEntryData* record);
    ~CAUCEntry() override;

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return kClassName; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    const std::string& getEntryName() const { return m_name; }
    // The entry's name and the record's.
    void setEntryName(const std::string& name);
    void addProperty(const MMU::CRcPtr<PARI::CParameter>& parameter);
    PARI::CReadParamSet getProperties() const { return m_properties; }
    void setProperties(const PARI::CReadParamSet& properties) { m_properties = properties; }

    std::size_t getDataBlockCount() const;
    bool hasData() const;
    bool readData(SDDI::CDeviceCatalogReader& reader);
    bool writeData(SDDI::CDeviceCatalogWriter& writer);
    CAUCEntryData& getRecord() { return *m_record; }

    // The name the entry takes on the device: an entry named after its content file keeps
    // the name it had in its property 76, else the entry name.
    std::string getDeviceEntryName() const;
    // Read from a stick: single names (no path) and a record of known blocks.
    bool isValid() const;

    // Whether the name ends in ".exp", in any letter case.
    static bool isDesignName(const std::string& name);

private:
    bool hasDesignSideFiles() const;

    std::string m_name;
    std::uint16_t m_objectId = 1;
    PARI::CReadParamSet m_properties;
    std::unique_ptr<CAUCEntryData> m_record;
};

}  // namespace AUC

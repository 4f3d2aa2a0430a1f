// The counted handles on the content of one catalogue entry that a device hands out. A
// reader moves the stored content into a serialisable object: an object (IComplexType) first
// gets the stored object's id and version, then reads the stored body; a plain serialisable
// gets the stored bytes. A writer does the reverse, taking id and version from the object.
#pragma once

#include <cstdint>

#include "framework/MMU/CRefCounted.h"

namespace SERI {
class ISerializable;
}

namespace SDDI {

class CDeviceCatalogReader : public MMU::CRefCounted {
public:
    ~CDeviceCatalogReader() override;
    // True when the content was there and read whole.
    virtual bool read(SERI::ISerializable& target) = 0;

    // The object id of the content last read (0 before).
    std::uint16_t getObjectId() const { return m_objectId; }
    void setObjectId(std::uint16_t id) { m_objectId = id; }

private:
    std::uint16_t m_objectId = 0;
};

class CDeviceCatalogWriter : public MMU::CRefCounted {
public:
    ~CDeviceCatalogWriter() override;
    // True when the content is stored whole; a failed write leaves the old content.
    virtual bool write(SERI::ISerializable& source) = 0;
};

}  // namespace SDDI

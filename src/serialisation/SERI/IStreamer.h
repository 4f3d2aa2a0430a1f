// The visitor through which every serialisable object is written or read. Objects and
// attributes hand themselves to the structural operations; a concrete streamer (binary,
// text, the XML dialects ...) renders or parses the frame of each kind in its format and
// calls back the thing's readFrom or writeTo. The stream state stops all structural work
// once it is not good: 1 good, 2 read/write error, 3 bad format (others may store more).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/MMU/CGenericRCPtr.h"

namespace SERI {

class CComplexAttribute;
class ICollectionAttribute;
class IComplexType;
class IReference;
class ISerContext;
class ISerializable;
class ISimpleAttribute;

// A number held as a signed count of 1/2048 units (11 fractional bits).
struct CFixedPoint {
    std::int32_t raw = 0;
};

class IStreamer {
public:
    static constexpr std::int32_t kStateGood = 1;
    static constexpr std::int32_t kStateReadWriteError = 2;
    static constexpr std::int32_t kStateBadFormat = 3;
    // Binary streams carry a string behind a 16-bit length.
    static constexpr std::size_t kMaxStringLength = 0xFFFF;

    // The references met while streaming; the streamer's creator owns the list.
    using CReferenceList = std::vector<IReference*>;
    using CAliasedAttributes = std::vector<MMU::CGenericRCPtr<ISimpleAttribute>>;

    virtual ~IStreamer();

    // The structural operations act only while the state is good (1).
    virtual IStreamer& streamSerializable(ISerializable& object) = 0;
    virtual void streamComplexAttribute(CComplexAttribute& attribute) = 0;
    virtual void streamCollection(ICollectionAttribute& collection) = 0;
    virtual void streamComplexType(IComplexType& object) = 0;
    virtual void streamSimpleAttribute(ISimpleAttribute& attribute) = 0;
    // Closes the level opened by beginObject.
    virtual void endObject() = 0;
    // Opens one object level; its attributes are declared to the context returned.
    virtual ISerContext& beginObject() = 0;
    // Writes or reads the objects behind the references met so far.
    virtual void streamReferences() = 0;
    virtual int getCurrentPos() = 0;
    // State good and the underlying reader or writer usable.
    virtual bool isOK() = 0;
    // Appends to the reference list; nothing when the streamer has none.
    virtual void addReference(IReference* reference);
    virtual std::int32_t getState();
    virtual void setCurrentPos(int pos) = 0;
    virtual CReferenceList* getReferences();

    void setState(std::int32_t state) { m_state = state; }
    // Clones of the attributes that named a script variable while being read.
    CAliasedAttributes& getAliasedAttributes() { return m_aliasedAttributes; }

protected:
    IStreamer() = default;
    IStreamer(const IStreamer&) = delete;
    IStreamer& operator=(const IStreamer&) = delete;

    bool isGood() { return getState() == kStateGood; }

private:
    CAliasedAttributes m_aliasedAttributes;
    std::int32_t m_state = kStateGood;
};

}  // namespace SERI

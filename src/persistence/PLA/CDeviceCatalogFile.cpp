/*
 * Turns a device's catalogue tree into one string of bytes and back. Encoding flattens the tree
 * into a list of records, each naming its parent by position, streams the list into a body and
 * puts a header with length and checksum in front. Decoding checks the header before it reads the
 * body, then rebuilds the tree in one pass over the list. That pass works because a folder is
 * listed before its children. The serialize methods of the records serve both directions, so the
 * order of their stream calls is part of the format.
 */
#include "persistence/PLA/CDeviceCatalogFile.h"

#include <cstring>
#include <set>
#include <vector>

#include "parameters/PARI/CReadParamSet.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/IComplexTypeFactory.h"
#include "serialisation/SERI/Serialize.h"

namespace PLA {

namespace {

constexpr std::size_t kMagicSize = 8;
// The magic is followed by the body's length and its checksum, four bytes each: 8 + 8 = 16 bytes.
constexpr std::size_t kHeaderSize = kMagicSize + 8;

// One node in flat form. The parent is a position in the node list, -1 for the root. A node's size
// is not among the fields.
class CNodeRecord : public SERI::IComplexType {
public:
    const char* getName() const override { return "PLA_CCatalogNode"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Parent", parent);
        SERI::stream(c, "Folder", folder);
        SERI::stream(c, "Name", name);
        SERI::stream(c, "ObjectId", objectId);
        SERI::stream(c, "Flags", flags);
        SERI::stream(c, "Properties", properties);
    }
    // This is the id of the record as a streamed object; the catalogue node's own id is the field
    // objectId.
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    std::int32_t parent = -1;
    bool folder = false;
    std::string name;
    std::uint16_t objectId = 0;
    std::uint32_t flags = 0;
    PARI::CReadParamSet properties;
};

// The whole catalogue in flat form, which is also the factory for its node records. It owns them,
// whether addRecords made them or the reader did through create.
class CCatalogRecord : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    ~CCatalogRecord() override
    {
        for (CNodeRecord* node : nodes) delete node;
    }
    const char* getName() const override { return "PLA_CDeviceCatalog"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "NextObjectId", nextObjectId);
        SERI::stream(c, "Nodes", nodes, *this);
    }
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    std::int32_t getVersion() const override { return 1; }
    SERI::IComplexType* create(const std::string& typeName) override
    {
        return typeName == "PLA_CCatalogNode" ? new CNodeRecord : nullptr;
    }

    std::uint16_t nextObjectId = 1;
    std::vector<CNodeRecord*> nodes;
};

void putU32(std::string& out, std::uint32_t value)
{
    // Lowest byte first, whatever the machine's byte order: 0x0102 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t takeU32(const std::string& in, std::size_t at)
{
    std::uint32_t value = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set the
    // higher bits as well. The caller makes sure that four bytes exist at that position.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

// A property as it is kept: its value (TEMP with fall-back) as the DEFAULT of a new parameter.
MMU::CRcPtr<PARI::CParameter> kept(const PARI::CParameter& property)
{
    const PARI::CVariant* value = property.getValue(PARI::CParameter::Temp, true);
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(property.getId(), value ? value->clone() : nullptr));
}

// Adds the node and then, folder by folder, what lies beneath it. A root holding folder A with
// entry x, followed by entry y, gives root 0 (parent -1), A 1 (parent 0), x 2 (parent 1) and y 3
// (parent 0).
void addRecords(const PCC::CCatalogNode& node, std::int32_t parent, CCatalogRecord& catalogue)
{
    auto* record = new CNodeRecord;
    record->parent = parent;
    record->folder = node.isFolder();
    record->name = node.getName();
    record->objectId = node.getObjectId();
    record->flags = node.getFlags();
    const PARI::CReadParamSet properties = node.getProperties();
    PARI::IParameterSet::CIterator it;
    properties.begin(it);
    while (properties.isValid(it)) record->properties.add(kept(*properties.getAt(it).get()));
    // Taken before the push, so it is the position this record gets and the parent number of its
    // children.
    const auto index = static_cast<std::int32_t>(catalogue.nodes.size());
    catalogue.nodes.push_back(record);
    if (!record->folder) return;
    const auto& folder = static_cast<const PCC::CCatalogFolder&>(node);
    PCC::CCatalogFolder::CIterator children = folder.getIterator();
    while (children.hasNext()) addRecords(*folder.nextChild(children).get(), index, catalogue);
}

// Does not use the record's name: new nodes get theirs when they are constructed, and the root
// keeps the one it came with.
void fill(PCC::CCatalogNode& node, const CNodeRecord& record)
{
    node.setObjectId(record.objectId);
    node.setFlags(record.flags);
    PARI::IParameterSet::CIterator it;
    record.properties.begin(it);
    while (record.properties.isValid(it)) node.setProperty(MMU::CRcPtr<PARI::CParameter>(record.properties.getAt(it)->clone()));
}

}  // namespace

std::string CDeviceCatalogFile::encode(const PCC::CCatalogFolder& root, std::uint16_t nextObjectId)
{
    CCatalogRecord catalogue;
    catalogue.nextObjectId = nextObjectId;
    addRecords(root, -1, catalogue);
    std::string body;
    {
        SERI::CBinaryBufferWriter writer(body);
        SERI::CObj2ByteStream streamer(&writer);
        streamer.streamComplexType(catalogue);
        // The body must be complete before its size and checksum are taken below.
        writer.flush();
    }
    std::string bytes(kMagic, kMagicSize);
    putU32(bytes, static_cast<std::uint32_t>(body.size()));
    putU32(bytes, FSAI::crcOfBytes(body));
    return bytes + body;
}

bool CDeviceCatalogFile::decode(const std::string& bytes, PCC::CCatalogFolder& root, std::uint16_t& nextObjectId,
                                std::string& reason)
{
    // The size is tested first, since memcmp and takeU32 would otherwise read past the end of
    // short input.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0) {
        reason = "it does not begin with " + std::string(kMagic);
        return false;
    }
    const std::uint32_t length = takeU32(bytes, kMagicSize);
    // The subtraction cannot wrap after the size test above. Surplus bytes fail just like missing
    // ones: 116 bytes need a stored length of 100.
    if (bytes.size() - kHeaderSize != length) {
        reason = "its length does not fit";
        return false;
    }
    const std::string body = bytes.substr(kHeaderSize);
    if (FSAI::crcOfBytes(body) != takeU32(bytes, kMagicSize + 4)) {
        reason = "its checksum does not fit";
        return false;
    }
    CCatalogRecord catalogue;
    SERI::CBinaryBufferReader reader(body.data(), static_cast<std::int32_t>(body.size()));
    SERI::CByteStream2Obj streamer(&reader);
    streamer.streamComplexType(catalogue);
    // The first record has to be the root, a folder without a parent. Up to here a rejected input
    // has not touched the caller's root.
    if (streamer.getState() != SERI::IStreamer::kStateGood || catalogue.nodes.empty() || catalogue.nodes[0]->parent != -1 ||
        !catalogue.nodes[0]->folder) {
        reason = "it does not read as a catalogue";
        return false;
    }
    // Position i holds the node made from record i, so parent numbers can be used as indexes.
    std::vector<PCC::CCatalogNode*> made{&root};  // held by their folders
    std::set<std::uint16_t> ids{catalogue.nodes[0]->objectId};
    fill(root, *catalogue.nodes[0]);
    for (std::size_t i = 1; i < catalogue.nodes.size(); ++i) {
        const CNodeRecord& record = *catalogue.nodes[i];
        // A parent must come earlier in the list, which rules out cycles and keeps the index
        // within made: node 3 may name 0 to 2, but not itself or 5.
        const bool parentFits = record.parent >= 0 && static_cast<std::size_t>(record.parent) < i &&
                                made[static_cast<std::size_t>(record.parent)]->isFolder();
        auto* folder = parentFits ? static_cast<PCC::CCatalogFolder*>(made[static_cast<std::size_t>(record.parent)]) : nullptr;
        // The order of the tests matters: the folder is used only when it is not null, and the
        // last test also enters the object id, so a second node with that id fails.
        if (folder == nullptr || record.name.empty() || !folder->findChild(record.name).isNull() ||
            !ids.insert(record.objectId).second) {
            root.clear();
            reason = "node " + std::to_string(i) + " does not fit into the tree";
            return false;
        }
        PCC::CCatalogFolder::CNodePtr node(record.folder ? static_cast<PCC::CCatalogNode*>(new PCC::CCatalogFolder(record.name))
                                                         : new PCC::CCatalogEntry(record.name));
        fill(*node.get(), record);
        // The folder must hold the node before this turn ends, because made keeps only a plain
        // pointer and the local counted one goes away.
        folder->addChild(node);
        made.push_back(node.get());
    }
    // Set only on success; after a failure the caller's value is unchanged.
    nextObjectId = catalogue.nextObjectId;
    return true;
}

}  // namespace PLA

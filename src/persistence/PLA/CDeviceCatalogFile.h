// The stored form of a persistence device's catalogue ("catalog.oba" in the device's folder):
//
//     "PLACAT01", u32 body length, u32 crc32 of the body, body
//
// The body is the binary object stream of one object "PLA_CDeviceCatalog" (id 1, version 1):
// "NextObjectId" (u16), then "Nodes", a collection of "PLA_CCatalogNode" objects in depth-first
// order, the root first: "Parent" (i32, the index of the node's folder in the collection, -1
// for the root), "Folder" (bool), "Name" (string), "ObjectId" (u16), "Flags" (u32) and
// "Properties" (a "ParameterSet" whose parameters hold the property values as their DEFAULT
// values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace PCC {
class CCatalogFolder;
}

namespace PLA {

class CDeviceCatalogFile {
public:
    static constexpr char kMagic[9] = "PLACAT01";
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    static std::string encode(const PCC::CCatalogFolder& root, std::uint16_t nextObjectId);
    // Fills the empty root with the stored tree. False, with the reason, when the bytes are
    // damaged or do not make one tree of unique names and ids; the root is then left empty.
    static bool decode(const std::string& bytes, PCC::CCatalogFolder& root, std::uint16_t& nextObjectId,
                       std::string& reason);
};

}  // namespace PLA

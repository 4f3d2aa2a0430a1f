// One serialisable object as a whole file below the data root, in the binary object stream or
// in object XML: read from the file's bytes in memory, and written through a temporary file
// that replaces the old one only when it is complete.
#pragma once

#include <string>

namespace SERI {
class IComplexType;
}

namespace AUC {

// The largest file read: a catalogue of 128 entries of 4096 blocks each fits many times.
constexpr std::size_t kMaxObjectFile = 64u << 20;

// True when the file was there and the object read from it cleanly.
bool readObjectFile(const std::string& path, SERI::IComplexType& object, bool binary);
// True when the object streamed cleanly and the file is in place; a stream that ended in
// any other state than good writes nothing.
bool writeObjectFile(const std::string& path, SERI::IComplexType& object, bool binary);

}  // namespace AUC

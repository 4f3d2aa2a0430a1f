// An object through one of the streamers into a fresh text or byte string, and back, for
// tests of serialisable classes:
//
//     const std::string bytes = testing_support::streamedObject<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(object);
//     const int state = testing_support::readObject<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(bytes, copy);
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IStreamer.h"

namespace testing_support {

template <class Writer, class Streamer>
std::string streamedObject(SERI::IComplexType& object, SERI::IStreamer::CReferenceList* references = nullptr)
{
    std::string bytes;
    Writer writer(bytes);
    Streamer streamer(&writer, references);
    streamer.streamComplexType(object);
    writer.flush();
    return bytes;
}

// The reader's state: 1 good, 2 read error, 3 bad format.
template <class Reader, class Streamer>
int readObject(const std::string& bytes, SERI::IComplexType& object,
               SERI::IStreamer::CReferenceList* references = nullptr)
{
    Reader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    Streamer streamer(&reader, references);
    streamer.streamComplexType(object);
    return streamer.getState();
}

}  // namespace testing_support

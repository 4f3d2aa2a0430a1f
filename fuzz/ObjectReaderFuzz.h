// What the fuzz targets of the object readers share: any input, read as objects of every
// attribute kind (and the script classes), must end in a stream state, never in a crash,
// a failed check or an allocation the input cannot justify.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/OSSWin32/COSServiceMGR.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISerContext.h"
#include "serialisation/SERI/IStreamer.h"
#include "serialisation/SerialisationFixtures.h"

namespace fuzzing {

// Traces need the OS service; without a trace controller they go nowhere.
inline void installOSService()
{
    OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
}

template <class Reader, class Streamer>
void readAs(SERI::IComplexType& object, const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kEmpty = 0;
    Reader reader(reinterpret_cast<const char*>(data != nullptr ? data : &kEmpty), static_cast<std::int32_t>(size));
    SERI::IStreamer::CReferenceList references;
    Streamer streamer(&reader, &references);
    streamer.streamComplexType(object);
    streamer.streamReferences();
    streamer.beginObject().hasElement("e");
}

// Reads the input once as each fixture class; inputs above 1 MB are skipped.
template <class Reader, class Streamer>
int readEveryFixture(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20) return 0;
    fixtures::CZoo zoo;
    readAs<Reader, Streamer>(zoo, data, size);
    fixtures::CGolden golden;
    readAs<Reader, Streamer>(golden, data, size);
    fixtures::CFixHolder holder;
    readAs<Reader, Streamer>(holder, data, size);
    fixtures::CCmdComposite composite;
    readAs<Reader, Streamer>(composite, data, size);
    return 0;
}

}  // namespace fuzzing

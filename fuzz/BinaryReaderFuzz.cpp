// libFuzzer target of the binary object reader: any input must end in a stream state,
// never in a crash, a failed check or an allocation the input cannot justify.
#include <cstddef>
#include <cstdint>

#include "framework/OSSWin32/COSServiceMGR.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SerialisationFixtures.h"

namespace {

void readAs(SERI::IComplexType& object, const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kEmpty = 0;
    SERI::CBinaryBufferReader reader(data != nullptr ? data : &kEmpty, static_cast<std::int32_t>(size));
    SERI::IStreamer::CReferenceList references;
    SERI::CByteStream2Obj streamer(&reader, &references);
    streamer.streamComplexType(object);
    streamer.streamReferences();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Traces need the OS service; without a trace controller they go nowhere.
    OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20) return 0;
    fixtures::CZoo zoo;
    readAs(zoo, data, size);
    fixtures::CGolden golden;
    readAs(golden, data, size);
    fixtures::CFixHolder holder;
    readAs(holder, data, size);
    return 0;
}

// libFuzzer target of a shape file read through the binary object stream: truncated input,
// huge counts and garbage must end in a failed read, never in a crash or an allocation the
// input cannot justify. The in-memory design engine stands in for the engine's reader.
#include <cstddef>
#include <cstdint>

#include "framework/OSSWin32/COSServiceMGR.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "support/InMemoryDesignEngine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20) return 0;
    static const std::uint8_t kEmpty = 0;
    SERI::CTextFileInput::CReaderPtr reader(new SERI::CBinaryBufferReader(data != nullptr ? data : &kEmpty, static_cast<std::int32_t>(size)));
    SERI::CTextFileInput in(reader, SERI::kFormatBinary);
    testing_support::MemoryDesign shape(0);
    if (in.isOK()) shape.read(in);
    return 0;
}

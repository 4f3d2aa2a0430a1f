// libFuzzer target of the binary object reader (see ObjectReaderFuzz.h).
#include "ObjectReaderFuzz.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CByteStream2Obj.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::installOSService();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzing::readEveryFixture<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(data, size);
}

// libFuzzer target of the object XML reader (see ObjectReaderFuzz.h).
#include "ObjectReaderFuzz.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::installOSService();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzing::readEveryFixture<SERI::CStringBufferReader, SERI::CXML2ObjStreamer>(data, size);
}

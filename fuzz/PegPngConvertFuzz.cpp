// libFuzzer target: any bytes through the kit's PNG converter, fed in blocks of any size.
#include "ImageConvertFuzz.h"
#include "platform/peg/PegPngConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PegPngConvert converter;
    fuzzing::decodeAll(converter, data, size);
    return 0;
}

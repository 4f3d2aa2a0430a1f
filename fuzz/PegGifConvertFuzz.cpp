// libFuzzer target: any bytes through the kit's GIF converter, fed in blocks of any size.
#include "ImageConvertFuzz.h"
#include "platform/peg/PegGifConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PegGifConvert converter;
    fuzzing::decodeAll(converter, data, size);
    return 0;
}

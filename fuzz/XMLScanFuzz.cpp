// libFuzzer target: any bytes through the XML scanning primitives as the object XML reader
// uses them (object header, begin tags with XML attributes, tokens, quoted strings, end of
// the script wrapper) and through the Base64 decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CUtilities.h"
#include "framework/OSSWin32/COSServiceMGR.h"

using SERI::CUtilities;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    SERI::CStringBufferReader reader(text, static_cast<std::int32_t>(size));
    CUtilities::readObjectHeader(reader);
    CUtilities::CAttributeList attributes;
    bool empty = false;
    std::string token;
    // Every step consumes at least one character, so the loop ends with the input.
    for (int guard = 0; reader.hasMore() && guard <= static_cast<int>(size); ++guard) {
        const int before = reader.getCurrentPos();
        if (!CUtilities::readBeginTag("Element", attributes, empty, reader)) {
            reader.setCurrentPos(before);
            if (!CUtilities::readToken(token, reader)) break;
            std::string value;
            CUtilities::readQuotedString(value, reader);
        }
        if (reader.getCurrentPos() <= before) break;
    }
    CUtilities::readObjectTrailer(reader);

    unsigned char* block = nullptr;
    const int decoded = CUtilities::fromBase64(std::string(text, size), block);
    if (decoded > 0) {
        std::string encoded;
        CUtilities::toBase64(block, decoded, encoded);
    }
    delete[] block;
    return 0;
}

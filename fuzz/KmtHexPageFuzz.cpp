// libFuzzer target of the firmware file's page reader: the first byte sets the page size (0 to
// 255 words), the rest is read as an Intel HEX file the way the download reads it. Every page
// ends, consumes input, and an undamaged page holds an even number of bytes within its size.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ObjectReaderFuzz.h"
#include "machine/ASL/CPage.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"

namespace {

void check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::installOSService();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::int32_t words = data[0];
    ASL::CPage::setPageSizeWords(words);
    SERI::CStringBufferReader reader(reinterpret_cast<const char*>(data + 1), static_cast<std::int32_t>(size - 1));
    SERI::CString2ObjStreamer input(&reader);
    std::size_t pages = 0;
    while (ASL::CPage::expect(":", input)) {
        check(++pages <= size);
        std::unique_ptr<ASL::CPage> page(new ASL::CPage);
        page->readFrom(input);
        if (page->isDamaged()) continue;
        check(page->getSize() >= 0 && page->getSize() <= 2 * words && page->getSize() % 2 == 0);
        for (std::int32_t i = 0; i < page->getSize(); ++i) static_cast<void>(page->getByte(i));
        check(page->getByte(page->getSize()) == 0);
    }
    return 0;
}

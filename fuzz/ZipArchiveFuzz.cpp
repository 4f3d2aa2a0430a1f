// libFuzzer target of the zip archives of the data root: any bytes as an archive, opened
// through the container factory as the program opens its script, picture and language
// archives. Every member listed reads back exactly its size (or not at all, when it cannot be
// unpacked or fails its check), also by its path "archive|member" through the file access,
// and the archive is closed again for the next input.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/IFileContainer.h"

namespace {

constexpr const char* kArchive = "fuzz.zip";

// The bytes a reader gives until it ends; false when it fails.
bool readAll(FSAI::IReader& reader, std::size_t& count)
{
    char buffer[4096];
    count = 0;
    while (reader.isGood()) {
        const std::int32_t n = reader.read(buffer, sizeof buffer);
        if (n <= 0) break;
        count += std::size_t(n);
    }
    return !reader.hasFailed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        fuzzing::dataRoot();
        FSAWin32::CZipFileContainer::registerContainerType();
        return true;
    }();
    (void)registered;
    fuzzing::writeFile(kArchive, std::string_view(reinterpret_cast<const char*>(data), size));
    SERI::IFileContainer::CFactory& factory = SERI::IFileContainer::CFactory::getInstance();
    {
        const MMU::CRcPtr<SERI::IFileContainer> archive = factory.getContainer(kArchive);
        if (!archive.isNull() && archive->isOpen()) {
            std::vector<std::string> names;
            const MMU::CRcPtr<FSAI::IFileEnumerator> entries = archive->enumerateEntries("*");
            while (!entries.isNull() && entries->moveNext() && names.size() < 64) names.push_back(entries->getEntry().getName());
            for (const std::string& name : names) {
                const std::uint32_t expected = archive->getEntrySize(name);
                fuzzing::check(expected <= FSAWin32::CZipFileContainer::kMaxEntrySize);
                const MMU::CRcPtr<FSAI::IReader> member = archive->openEntry(name);
                if (member.isNull()) continue;
                std::size_t count = 0;
                fuzzing::check(readAll(*member.get(), count) && count == expected);
            }
            if (!names.empty()) {
                FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
                std::unique_ptr<FSAI::IReader> byPath(files->openReader(std::string(kArchive) + "|" + names.front()));
                std::size_t count = 0;
                if (byPath != nullptr && byPath->isGood()) fuzzing::check(readAll(*byPath, count) && count == archive->getEntrySize(names.front()));
            }
        }
    }
    factory.releaseContainer(kArchive);
    return 0;
}

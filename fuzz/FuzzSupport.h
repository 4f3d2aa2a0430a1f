// What the fuzz targets of the program's outside inputs share: a check that ends the run, the
// parts of one input, a temporary data root with the file access installed on it (the file
// access makes it the working folder: give libFuzzer absolute paths), files written into it,
// and the registry store in a temporary folder.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OSSWin32/COSServiceMGR.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "platform/Registry.h"

namespace fuzzing {

// A property every input must keep; a broken one is a finding.
inline void check(bool holds)
{
    if (!holds) std::abort();
}

// Parts of an input are separated by these bytes, so that the seeds stay readable.
constexpr std::string_view kPartSeparator = "|~|";

inline std::vector<std::string> splitParts(const std::uint8_t* data, std::size_t size, std::size_t maxParts = 64)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = all.find(kPartSeparator, from);
        if (at == std::string_view::npos) break;
        parts.emplace_back(all.substr(from, at - from));
        from = at + kPartSeparator.size();
    }
    parts.emplace_back(all.substr(from));
    return parts;
}

// A folder of its own under the temporary folder, removed when the process ends.
inline std::filesystem::path temporaryFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    check(made != nullptr);
    // Kept for the clean-up at exit, which runs after the static objects are gone.
    static std::vector<std::filesystem::path>* folders = [] {
        auto* kept = new std::vector<std::filesystem::path>;
        std::atexit([] {
            std::error_code ignored;
            for (const std::filesystem::path& folder : *folders) std::filesystem::remove_all(folder, ignored);
        });
        return kept;
    }();
    folders->push_back(made);
    return made;
}

// The OS service the pools of events and the traces need, and the registry store in a
// temporary folder (nothing a target runs writes the user's store); once per process.
inline void installOSServiceOnce()
{
    static const bool installed = [] {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        host::setRegistryFile(temporaryFolder("qel-fuzz-registry") / "registry");
        return true;
    }();
    (void)installed;
}

// A data root of its own under the temporary folder, with the file access on it; made once,
// removed when the process ends.
inline const std::filesystem::path& dataRoot()
{
    static const std::filesystem::path* root = [] {
        installOSServiceOnce();
        auto* folder = new std::filesystem::path(temporaryFolder("qel-fuzz"));
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(*folder));
        return folder;
    }();
    return *root;
}

// Writes the bytes as the file of the data root (its folders made).
inline void writeFile(const std::filesystem::path& relative, std::string_view bytes)
{
    const std::filesystem::path path = dataRoot() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties the data root.
inline void clearDataRoot()
{
    for (const auto& entry : std::filesystem::directory_iterator(dataRoot())) std::filesystem::remove_all(entry.path());
}

}  // namespace fuzzing

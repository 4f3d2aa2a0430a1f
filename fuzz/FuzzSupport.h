// What the fuzz targets of the program's outside inputs share: a check that ends the run, the
// parts of one input, a temporary data root with the file access installed on it, and files
// written into it.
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

// The OS service the pools of events and the traces need; once per process.
inline void installOSServiceOnce()
{
    static const bool installed = [] {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        return true;
    }();
    (void)installed;
}

// A data root of its own under the temporary folder, with the file access on it; made once,
// removed when the process ends.
inline const std::filesystem::path& dataRoot()
{
    // Never destroyed: the clean-up at exit still needs it.
    static const std::filesystem::path* root = [] {
        installOSServiceOnce();
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        check(made != nullptr);
        auto* folder = new std::filesystem::path(made);
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(*folder));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dataRoot(), ignored);
        });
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

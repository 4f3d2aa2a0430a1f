// A temporary data root with the file-access factory installed on it, the OS service and
// a console trace controller, and helpers for files and for the zip tool.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "support/TraceTestSupport.h"
#include "support/FakeTraceController.h"

namespace testing_support {

inline void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that compress well (lines of text) or not at all (a pseudo-random run).
inline std::string textBytes(std::size_t size, unsigned seed)
{
    std::string s;
    while (s.size() < size) s += "line " + std::to_string(seed++ % 97) + " of the sewing script\n";
    s.resize(size);
    return s;
}

inline std::string randomBytes(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

// Everything the reader gives until it is no longer good, read in small blocks.
inline std::string readAll(FSAI::IReader* reader)
{
    std::string bytes;
    char block[7];
    while (reader->isGood()) bytes.append(block, static_cast<std::size_t>(reader->read(block, sizeof block)));
    return bytes;
}

inline std::vector<std::string> namesOf(FSAI::IFileEnumerator* entries)
{
    std::vector<std::string> names;
    while (entries->hasNext()) names.push_back(entries->next().getName());
    return names;
}

// Runs a shell command in a folder; true when it exits with 0.
inline bool runIn(const std::filesystem::path& folder, const std::string& command)
{
    const std::string line = "cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// base/root is the data root, so base is the folder just outside it.
class FileAccessTest : public ::testing::Test {
protected:
    FileAccessTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-fsa-XXXXXX").string();
        base = ::mkdtemp(pattern.data());
        root = base / "root";
        std::filesystem::create_directories(root / "PC_CARD");
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(root));
    }
    ~FileAccessTest() override
    {
        FSAI::IAbstractFactory::deleteInstance();
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }

    FSAI::IAbstractFactory& files() { return *FSAI::IAbstractFactory::getInstance(); }

    TraceEnvironment traces;
    std::filesystem::path base;
    std::filesystem::path root;
};

}  // namespace testing_support

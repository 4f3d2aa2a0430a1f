// A temporary data root with the file-access factory installed on it, the OS service and
// a console trace controller, and helpers for files and for the zip tool.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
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
#include "support/TemporaryFolder.h"

namespace testing_support {

inline void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// While it lives, no file of the process can grow by a byte, as on a full disk: a write that
// would add one fails (EFBIG); opening, renaming and removing files still work.
class NoRoomForFiles {
public:
    NoRoomForFiles()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_limit;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomForFiles()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        ::signal(SIGXFSZ, m_signal);
    }
    NoRoomForFiles(const NoRoomForFiles&) = delete;
    NoRoomForFiles& operator=(const NoRoomForFiles&) = delete;

private:
    rlimit m_limit{};
    sighandler_t m_signal;
};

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

// A temporary folder "base" with the data root "base/root" (and its "PC_CARD") in it, so
// base is the folder just outside the root; removed with everything in it at the end.
struct TemporaryDataRoot {
    TemporaryDataRoot() : base(m_folder.path()), root(base / "root")
    {
        std::filesystem::create_directories(root / "PC_CARD");
    }
    TemporaryDataRoot(const TemporaryDataRoot&) = delete;
    TemporaryDataRoot& operator=(const TemporaryDataRoot&) = delete;

private:
    TemporaryFolder m_folder{"qel-fsa"};

public:
    std::filesystem::path base;
    std::filesystem::path root;
};

// The file-access factory installed on a temporary data root, with the OS service and a
// trace controller.
class FileAccessTest : public ::testing::Test {
protected:
    FileAccessTest() : FileAccessTest(nullptr) {}
    // Installs the factory that make gives for the root instead of the plain one.
    explicit FileAccessTest(FSAI::IAbstractFactory* (*make)(const std::filesystem::path& root))
        : base(m_folder.base), root(m_folder.root)
    {
        FSAI::IAbstractFactory::setInstance(make ? make(root) : new FSAWin32::CFileAccessFactory(root));
    }
    ~FileAccessTest() override { FSAI::IAbstractFactory::deleteInstance(); }

    FSAI::IAbstractFactory& files() { return *FSAI::IAbstractFactory::getInstance(); }

    TraceEnvironment traces;

private:
    TemporaryDataRoot m_folder;

protected:
    const std::filesystem::path& base;
    const std::filesystem::path& root;
};

}  // namespace testing_support

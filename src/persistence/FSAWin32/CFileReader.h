// A reader of a regular file of the file system, opened for binary reading.
#pragma once

#include <cstdio>
#include <filesystem>

#include "persistence/FSAI/IReader.h"

namespace FSAWin32 {

class CFileReader : public FSAI::IReader {
public:
    // A reader of nothing: its good flag is clear.
    CFileReader() = default;
    // Opens the file; a missing file or one that is not a regular file leaves the good
    // flag clear.
    explicit CFileReader(const std::filesystem::path& file);
    ~CFileReader() override;
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    std::int32_t getPosition() override;
    bool isGood() const override { return m_good; }
    std::int32_t read(void* buffer, std::int32_t count) override;
    bool seek(std::int32_t offset, std::int32_t origin) override;
    // A read error (not the end of the file) is also traced, with the file.
    bool hasFailed() const override { return m_failed; }

private:
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    bool m_good = false;
    bool m_failed = false;
};

// The whence of fseek for an origin, or -1 for an unknown origin.
int toWhence(std::int32_t origin);

// The position of an open file as a 32-bit offset, or -1.
std::int32_t tellFile(std::FILE* file);

}  // namespace FSAWin32

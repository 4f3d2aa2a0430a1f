// A writer of a file of the file system. A writer that writes a file anew writes a
// temporary file beside it and puts it in the file's place when it is closed, and only
// when every write succeeded: a failed store never leaves a truncated file in place of a
// good one. A writer for update works on the file itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "persistence/FSAI/IWriter.h"

namespace FSAWin32 {

class CFileWriter : public FSAI::IWriter {
public:
    // A writer of nothing: its good flag is clear.
    CFileWriter() = default;
    // create set: write the file anew; clear: open it for update, creating it when missing.
    CFileWriter(const std::filesystem::path& file, bool create);
    // Closes; a replacing writer then puts the temporary file in the file's place, or
    // removes it when a write failed.
    ~CFileWriter() override;
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;

    std::int32_t getPosition() override;
    bool isGood() const override { return m_good; }
    bool seek(std::int32_t offset, std::int32_t origin) override;
    std::int32_t write(const void* data, std::int32_t count) override;
    void discard() override;
    bool close() override;

    // Whether a file name is that of a replacing writer's temporary file.
    static bool isTemporaryName(const std::string& name);
    // Whether the file is a temporary file that no writer will commit any more: its
    // process has ended, or it is older than this process and bears this process's id.
    static bool isStaleTemporary(const std::filesystem::path& file);

private:
    void openTemporary();
    void openForUpdate();
    bool commit();

    std::filesystem::path m_file;
    std::filesystem::path m_temporary;  // empty for a writer for update
    std::FILE* m_stream = nullptr;
    bool m_good = false;
    bool m_discarded = false;
    std::uint64_t m_inFlight = 0;  // the listing as a store in flight (a replacing writer)
};

}  // namespace FSAWin32

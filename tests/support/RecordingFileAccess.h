// A file-access factory over the real one on a data root that records which readers are
// opened (mode and path) and the size of every block its writers write, and can make
// readers deliver fewer bytes than their files hold and writers fail.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"

namespace testing_support {

class RecordingFileAccess : public FSAI::IAbstractFactory {
public:
    struct Open {
        std::int32_t mode;
        std::string path;
        bool operator==(const Open&) const = default;
    };

    explicit RecordingFileAccess(const std::filesystem::path& root) : m_files(root) {}

    // The installed factory, which must be one of these.
    static RecordingFileAccess& installed()
    {
        return *dynamic_cast<RecordingFileAccess*>(FSAI::IAbstractFactory::getInstance());
    }
    static FSAI::IAbstractFactory* make(const std::filesystem::path& root) { return new RecordingFileAccess(root); }

    FSAI::IReader* openReader(std::int32_t mode, const std::string& path) override
    {
        readerOpens.push_back({mode, path});
        return new Reader(m_files.openReader(mode, path), readLimit, readError);
    }
    FSAI::IWriter* openWriter(std::int32_t mode, const std::string& path, bool create) override
    {
        writerOpens.push_back({mode, path});
        return new Writer(m_files.openWriter(mode, path, create), blocks, writeLimit);
    }
    bool removeFile(const std::string& path) override { return m_files.removeFile(path); }
    bool renameFile(const std::string& from, const std::string& to) override { return m_files.renameFile(from, to); }
    bool exists(const std::string& path) override { return m_files.exists(path); }
    bool createFolder(const std::string& path) override { return m_files.createFolder(path); }
    MMU::CRcPtr<FSAI::IFileEnumerator> enumerate(const std::string& pattern) override
    {
        return m_files.enumerate(pattern);
    }
    std::uint64_t getFreeBytes() override { return m_files.getFreeBytes(); }
    std::uint64_t getTotalBytes() override { return m_files.getTotalBytes(); }
    std::string getBootloaderVersion() override { return m_files.getBootloaderVersion(); }

    std::vector<Open> readerOpens;
    std::vector<Open> writerOpens;
    // Sizes of the write calls of every writer, in order.
    std::vector<std::int32_t> blocks;
    // When not negative, each reader delivers at most this many bytes in all.
    std::int32_t readLimit = -1;
    // With a read limit: reaching it is a read error, not the end of the data.
    bool readError = false;
    // When not negative, each writer takes at most this many bytes in all; a write past
    // it fails, and the writer then leaves its file as it was.
    std::int32_t writeLimit = -1;

private:
    class Reader : public FSAI::IReader {
    public:
        Reader(FSAI::IReader* inner, std::int32_t limit, bool error) : m_inner(inner), m_left(limit), m_error(error) {}
        std::int32_t getPosition() override { return m_inner->getPosition(); }
        bool isGood() const override { return !m_failed && m_inner->isGood(); }
        std::int32_t read(void* buffer, std::int32_t count) override
        {
            if (m_failed) return 0;
            if (m_left >= 0 && count > m_left) {
                count = m_left;
                m_failed = m_error;
            }
            const std::int32_t n = m_inner->read(buffer, count);
            if (m_left >= 0) m_left -= n;
            return n;
        }
        bool seek(std::int32_t offset, std::int32_t origin) override { return m_inner->seek(offset, origin); }
        bool hasFailed() const override { return m_failed || m_inner->hasFailed(); }

    private:
        std::unique_ptr<FSAI::IReader> m_inner;
        std::int32_t m_left;
        bool m_error;
        bool m_failed = false;
    };

    class Writer : public FSAI::IWriter {
    public:
        Writer(FSAI::IWriter* inner, std::vector<std::int32_t>& blocks, std::int32_t limit)
            : m_inner(inner), m_blocks(blocks), m_left(limit)
        {
        }
        std::int32_t getPosition() override { return m_inner->getPosition(); }
        bool isGood() const override { return !m_failed && m_inner->isGood(); }
        bool seek(std::int32_t offset, std::int32_t origin) override { return m_inner->seek(offset, origin); }
        std::int32_t write(const void* data, std::int32_t count) override
        {
            m_blocks.push_back(count);
            if (m_failed) return 0;
            if (m_left >= 0 && count > m_left) {
                m_failed = true;
                m_inner->discard();
                return 0;
            }
            if (m_left >= 0) m_left -= count;
            return m_inner->write(data, count);
        }
        void discard() override { m_inner->discard(); }
        bool close() override { return m_inner->close() && !m_failed; }

    private:
        std::unique_ptr<FSAI::IWriter> m_inner;
        std::vector<std::int32_t>& m_blocks;
        std::int32_t m_left;
        bool m_failed = false;
    };

    FSAWin32::CFileAccessFactory m_files;
};

}  // namespace testing_support

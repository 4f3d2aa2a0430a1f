// The content of a catalog entry as the sewing-pattern control takes it: the catalog hands out
// readers and writers of entry content, the pattern control reads and writes bytes. The reader
// side reads the entry whole into memory; the writer side collects what is written and hands
// it to the entry's writer in one piece when it is closed or let go, so the entry gets all of
// it or (when the write fails) keeps what it had.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "persistence/FSAI/IWriter.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "serialisation/SERI/ISerializable.h"

namespace UICSew {

// The bytes of an entry as a plain serialisable.
class CSewEntryBytes : public SERI::ISerializable {
public:
    static constexpr std::size_t kMaxBytes = 4u << 20;

    CSewEntryBytes() = default;
    explicit CSewEntryBytes(std::string bytes) : m_bytes(std::move(bytes)) {}
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    const char* getName() const override { return "CSewEntryBytes"; }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The entry's bytes; false when the reader is missing or the read failed.
bool readEntryBytes(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, std::string& bytes);

class CSewEntryWriter : public FSAI::IWriter {
public:
    explicit CSewEntryWriter(MMU::CRcPtr<SDDI::CDeviceCatalogWriter> target) : m_target(std::move(target)) {}
    // Hands over what was written unless it was closed or discarded.
    ~CSewEntryWriter() override;

    std::int32_t getPosition() override { return std::int32_t(m_bytes.size()); }
    bool isGood() const override { return m_open; }
    bool seek(std::int32_t offset, std::int32_t origin) override;
    std::int32_t write(const void* data, std::int32_t count) override;
    void discard() override;
    bool close() override;

private:
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> m_target;
    std::string m_bytes;
    bool m_open = true;
};

}  // namespace UICSew

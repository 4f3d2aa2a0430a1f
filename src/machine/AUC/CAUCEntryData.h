// The content of one backed-up catalogue entry and how it travels between a device entry and
// the backup: a record holds the content in blocks of at most 2048 bytes (CAUCByteArray), or
// passes it to a side file of the backup folder while a file reader or writer is set. Three
// records, chosen per device and backup version (CAUCDevice::makeCatalogEntry):
//
//   CAUCElementTreePackerData  "AUCElementTreePackerData"  blocks inside the catalogue file
//   CAUCUsdFileData            "CAUCUsdFileData"           side file "<entry name>.bin"
//   CAUCExpFileData            "CAUCExpFileData"           side file "<entry name>" from version 4
//
// A device's entry reader moves the stored content into the record's reader object, and its
// entry writer takes it back out (CRawTransfer). A record read from a stick that names a block
// class other than "AUCByteArray" is not intact, and a block larger than the transfer buffer
// fails the transfer rather than cutting the content short.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace FSAI {
class IReader;
class IWriter;
}  // namespace FSAI

namespace SDDI {
class CDeviceCatalogReader;
class CDeviceCatalogWriter;
}  // namespace SDDI

namespace AUC {

class CAUCByteArray : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "AUCByteArray";

    CAUCByteArray() = default;
    CAUCByteArray(const void* bytes, std::uint16_t count);

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    BTI::CByteArray& bytes() { return m_bytes; }

private:
    std::uint16_t m_objectId = 1;
    BTI::CByteArray m_bytes;
};

// The byte channel of a record, as its reader object sees it.
class IAUCRawData {
public:
    virtual ~IAUCRawData() = default;
    virtual std::uint16_t getRawDataObjectId() const = 0;
    virtual std::uint32_t getRawDataVersion() const = 0;
    // Up to capacity bytes into the buffer (null or 0 is a failed check); the count.
    virtual std::uint16_t read(void* buffer, std::uint16_t capacity) = 0;
    virtual void setName(const std::string& name) = 0;
    virtual void setRawDataObjectId(std::uint16_t id) = 0;
    virtual void setRawDataVersion(std::uint32_t version) = 0;
    // Takes the bytes; the count taken.
    virtual std::uint16_t write(const void* bytes, std::uint16_t count) = 0;
    // Whether a read met a block larger than the reader's buffer.
    virtual bool hasOversizedBlock() const = 0;
};

// Moves content between a stream of a device's entry and a record, 2048 bytes at a time.
class CRawTransfer {
public:
    static constexpr std::uint16_t kChunk = 2048;

    // countAccepted: a pass counts the bytes the record took, and a pass that it took nothing
    // of fails the stream (element-tree packer); else the bytes read.
    CRawTransfer(IAUCRawData* record, bool countAccepted);
    void intoRecord(SERI::IInputStreamer& streamer);
    void outOfRecord(SERI::IOutputStreamer& streamer);
    IAUCRawData& record() { return *m_record; }

private:
    IAUCRawData* m_record;
    bool m_countAccepted;
    std::unique_ptr<unsigned char[]> m_buffer;
};

class CAUCEntryData : public SERI::IComplexType, public IAUCRawData, public SERI::IComplexTypeFactory {
public:
    ~CAUCEntryData() override;
    CAUCEntryData(const CAUCEntryData&) = delete;
    CAUCEntryData& operator=(const CAUCEntryData&) = delete;

    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    std::uint16_t getRawDataObjectId() const override { return m_rawObjectId; }
    std::uint32_t getRawDataVersion() const override { return m_rawVersion; }
    std::uint16_t read(void* buffer, std::uint16_t capacity) override;
    void setName(const std::string& name) override { m_name = name; }
    void setRawDataObjectId(std::uint16_t id) override { m_rawObjectId = id; }
    void setRawDataVersion(std::uint32_t version) override { m_rawVersion = version; }
    std::uint16_t write(const void* bytes, std::uint16_t count) override;
    bool hasOversizedBlock() const override { return m_oversized; }

    // Only "AUCByteArray"; another name is remembered (isIntact) and answered with none.
    SERI::IComplexType* create(const std::string& typeName) override;

    virtual bool hasData() const { return !m_blocks.empty(); }
    // Backup direction: the content of the device entry into the record (true when whole).
    virtual bool readData(SDDI::CDeviceCatalogReader& reader) = 0;
    // Restore direction: the record's content into the device entry (true when stored whole).
    virtual bool writeData(SDDI::CDeviceCatalogWriter& writer) = 0;
    // The side file the content lives in, or empty when it lives in the blocks.
    virtual std::string contentFile() const { return {}; }

    std::size_t getBlockCount() const { return m_blocks.size(); }
    const std::string& getDataName() const { return m_name; }
    // False when the stored data named a block class other than "AUCByteArray".
    bool isIntact() const { return !m_unknownClass; }

protected:
    CAUCEntryData() = default;

    // The content of the device entry into the file (written anew) through the transfer.
    bool readIntoFile(SDDI::CDeviceCatalogReader& reader, const std::string& path, SERI::ISerializable& transfer);
    // The content of the file into the device entry through the transfer; a missing file
    // gives empty content.
    bool writeFromFile(SDDI::CDeviceCatalogWriter& writer, const std::string& path, SERI::ISerializable& transfer);

private:
    std::uint16_t m_objectId = 1;
    std::size_t m_cursor = 0;
    std::uint16_t m_rawObjectId = 1;
    std::uint32_t m_rawVersion = 1;
    std::vector<CAUCByteArray*> m_blocks;
    std::string m_name;
    FSAI::IReader* m_fileReader = nullptr;
    FSAI::IWriter* m_fileWriter = nullptr;
    bool m_unknownClass = false;
    bool m_oversized = false;
};

class CAUCElementTreePackerData : public CAUCEntryData {
public:
    static constexpr const char* kClassName = "AUCElementTreePackerData";
    CAUCElementTreePackerData();
    ~CAUCElementTreePackerData() override;
    const char* getName() const override { return kClassName; }
    bool readData(SDDI::CDeviceCatalogReader& reader) override;
    bool writeData(SDDI::CDeviceCatalogWriter& writer) override;

private:
    std::unique_ptr<SERI::IComplexType> m_reader;
};

class CAUCUsdFileData : public CAUCEntryData {
public:
    static constexpr const char* kClassName = "CAUCUsdFileData";
    CAUCUsdFileData();
    ~CAUCUsdFileData() override;
    const char* getName() const override { return kClassName; }
    bool hasData() const override { return true; }
    bool readData(SDDI::CDeviceCatalogReader& reader) override;
    bool writeData(SDDI::CDeviceCatalogWriter& writer) override;
    std::string contentFile() const override;

private:
    std::unique_ptr<SERI::IComplexType> m_reader;
};

class CAUCExpFileData : public CAUCEntryData {
public:
    static constexpr const char* kClassName = "CAUCExpFileData";
    CAUCExpFileData();
    ~CAUCExpFileData() override;
    const char* getName() const override { return kClassName; }
    bool readData(SDDI::CDeviceCatalogReader& reader) override;
    bool writeData(SDDI::CDeviceCatalogWriter& writer) override;
    std::string contentFile() const override;

private:
    std::unique_ptr<SERI::ISerializable> m_reader;
};

}  // namespace AUC

/*
 * Carries the content of one catalogue entry between a device's entry stream and a backup record,
 * in chunks of up to 2048 bytes. On backup, readData() hands the record's reader object to the
 * device reader, and the bytes pass through CRawTransfer::intoRecord() into write(); on restore,
 * writeData() goes the opposite way through outOfRecord() and read(). Both byte calls use a side
 * file while one is set and good, otherwise the blocks in memory. Reading a block empties it, so
 * the blocks can be taken out of a record just once.
 */
#include "machine/AUC/CAUCEntryData.h"

#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/TraceChannel.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace AUC {

namespace {

// The stream state of a transfer whose record refused content.
constexpr std::int32_t kEntryStateEntriesDropped = 4;

// The reader object of the element-tree packer and Usd records: the stored object
// "ElementTreePacker" whose body is the content; its id and version are the record's.
class CPackerReader : public SERI::IComplexType {
public:
    CPackerReader(IAUCRawData* record, bool countAccepted) : m_transfer(record, countAccepted) {}
    const char* getName() const override { return "ElementTreePacker"; }
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override
    {
        m_transfer.intoRecord(streamer);
        return streamer;
    }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override
    {
        m_transfer.outOfRecord(streamer);
        return streamer;
    }
    // Empty because the body is raw bytes moved by readFrom() and writeTo(), with no named fields
    // to stream.
    void serialize(SERI::ISerContext&) override {}
    std::uint16_t getObjectId() const override { return m_objectId; }
    std::int32_t getVersion() const override
    {
        // Asks the record, so that a version loaded from the backup goes out with the content on
        // restore. The cast is needed because record() is not const; nothing is changed through
        // it.
        return static_cast<std::int32_t>(const_cast<CRawTransfer&>(m_transfer).record().getRawDataVersion());
    }
    void setObjectId(std::uint16_t id) override
    {
        m_objectId = id;
        // The record's serialize() keeps this id as "RawDataObjectId"; setVersion() passes the
        // version on in the same way for "RawDataVersion".
        m_transfer.record().setRawDataObjectId(id);
    }
    void setVersion(std::int32_t version) override
    {
        m_version = version;
        m_transfer.record().setRawDataVersion(static_cast<std::uint32_t>(version));
    }

private:
    CRawTransfer m_transfer;
    std::uint16_t m_objectId = 1;
    std::int32_t m_version = 1;
};

class CAUCElementTreePackerDataReader final : public CPackerReader {
public:
    explicit CAUCElementTreePackerDataReader(IAUCRawData* record) : CPackerReader(record, true) {}
};

class CAUCUsdFileDataReader final : public CPackerReader {
public:
    explicit CAUCUsdFileDataReader(IAUCRawData* record) : CPackerReader(record, false) {}
};

// The reader object of the design record: the stored bytes as they are.
class CAUCExpFileDataReader final : public SERI::ISerializable {
public:
    // Has no object id or version to pass on, so the record keeps the values it already has, 1 for
    // a new one.
    explicit CAUCExpFileDataReader(IAUCRawData* record) : m_transfer(record, false) {}
    const char* getName() const override { return "CAUCExpFileDataReader"; }
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override
    {
        m_transfer.intoRecord(streamer);
        return streamer;
    }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override
    {
        m_transfer.outOfRecord(streamer);
        return streamer;
    }

private:
    CRawTransfer m_transfer;
};

}  // namespace

CAUCByteArray::CAUCByteArray(const void* bytes, std::uint16_t count) : m_bytes(count)
{
    // memcpy must not be given a null pointer even for 0 bytes, so an empty block skips the copy.
    if (count > 0) std::memcpy(m_bytes.getData(), bytes, count);
}

void CAUCByteArray::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Data", m_bytes);
}

// The record is borrowed and must outlive the transfer. That holds here because the record itself
// owns the reader object that contains the transfer.
CRawTransfer::CRawTransfer(IAUCRawData* record, bool countAccepted)
    : m_record(record), m_countAccepted(countAccepted), m_buffer(new unsigned char[kChunk])
{
    QEL_ASSERT(record != nullptr);
}

// A pass that counts fewer than 2048 bytes ends the loop. With full reads, 5000 bytes arrive as
// 2048, 2048 and 904; 4096 bytes need a third pass that gets 0 and writes nothing, so no empty
// block is added.
void CRawTransfer::intoRecord(SERI::IInputStreamer& streamer)
{
    for (;;) {
        const int got = streamer.readRaw(m_buffer.get(), kChunk);
        int counted = got;
        if (got > 0) {
            const std::uint16_t taken = m_record->write(m_buffer.get(), static_cast<std::uint16_t>(got));
            if (m_countAccepted) {
                counted = taken;
                if (taken == 0) streamer.setState(kEntryStateEntriesDropped);
            }
        }
        if (counted < kChunk) return;
    }
}

// Here too a short pass means the end, so every block but the last must hold exactly 2048 bytes; a
// shorter one in the middle would hide those behind it. A 0 from read() can also mean a block that
// was too big, which is why the flag is asked after the loop.
void CRawTransfer::outOfRecord(SERI::IOutputStreamer& streamer)
{
    for (;;) {
        const std::uint16_t got = m_record->read(m_buffer.get(), kChunk);
        if (got > 0 && streamer.writeRaw(m_buffer.get(), got) != got) {
            streamer.setState(SERI::IStreamer::kStateReadWriteError);
            return;
        }
        if (got < kChunk) break;
    }
    // Decision: a block that does not fit the buffer fails the transfer instead of ending it
    // early, so no entry is restored cut short.
    if (m_record->hasOversizedBlock()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "a data block of the backup is larger than ", static_cast<std::int32_t>(kChunk), " bytes");
        streamer.setState(SERI::IStreamer::kStateReadWriteError);
    }
}

// The record owns its blocks, whether write() made them or create() did during loading.
CAUCEntryData::~CAUCEntryData()
{
    for (CAUCByteArray* block : m_blocks) delete block;
}

void CAUCEntryData::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "RawDataObjectId", m_rawObjectId);
    SERI::stream(context, "RawDataVersion", m_rawVersion);
    // Passing *this makes the record the factory of its own blocks: create() turns a stored class
    // name into an object.
    SERI::stream(context, "Data", m_blocks, *this);
    m_cursor = 0;
}

SERI::IComplexType* CAUCEntryData::create(const std::string& typeName)
{
    if (typeName == CAUCByteArray::kClassName) return new CAUCByteArray;
    // Decision: data from a stick naming another class marks the record damaged instead of
    // stopping the process.
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "unknown data block class '", typeName,
              "' in the backup entry ", m_name);
    // Nothing sets this back, so one foreign block keeps isIntact() false for the life of the
    // record.
    m_unknownClass = true;
    return nullptr;
}

std::uint16_t CAUCEntryData::read(void* buffer, std::uint16_t capacity)
{
    QEL_ASSERT(buffer != nullptr && capacity > 0);
    // Without a good reader the blocks are used instead. A side-file record normally has none, so
    // a missing file yields 0 bytes and the transfer ends with empty content.
    if (m_fileReader != nullptr && m_fileReader->isGood()) {
        return static_cast<std::uint16_t>(m_fileReader->read(buffer, capacity));
    }
    // The wrap relies on the emptying below. After two full blocks of 2048 bytes the third read
    // returns to block 0, now empty, and gives the 0 that ends outOfRecord(). If blocks kept their
    // bytes, such content would be sent again and again.
    if (m_cursor >= m_blocks.size()) m_cursor = 0;
    if (m_blocks.empty()) return 0;
    BTI::CByteArray& bytes = m_blocks[m_cursor]->bytes();
    // For a block of 3000 bytes and a capacity of 2048 nothing is copied and the cursor stays;
    // only m_oversized distinguishes this 0 from the end of the content.
    if (bytes.getSize() > capacity) {
        m_oversized = true;
        return 0;
    }
    const std::uint16_t count = bytes.getSize();
    if (count > 0) std::memcpy(buffer, bytes.getConstData(), count);
    bytes.resize(0);
    ++m_cursor;
    return count;
}

// Adds one block per call, so the chunk size of the transfer becomes the block size in the backup.
// If a file writer turns bad halfway, the remaining bytes land in blocks, and readIntoFile()
// reports the failure through its second isGood() test.
std::uint16_t CAUCEntryData::write(const void* bytes, std::uint16_t count)
{
    if (m_fileWriter != nullptr && m_fileWriter->isGood()) {
        return static_cast<std::uint16_t>(m_fileWriter->write(bytes, count));
    }
    m_blocks.push_back(new CAUCByteArray(bytes, count));
    return count;
}

bool CAUCEntryData::readIntoFile(SDDI::CDeviceCatalogReader& reader, const std::string& path,
                                 SERI::ISerializable& transfer)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return false;
    std::unique_ptr<FSAI::IWriter> writer(files->openWriter(path, true));
    if (!writer || !writer->isGood()) return false;
    // write() sees the file only while reader.read() runs. The pointer must be cleared before the
    // unique_ptr deletes the writer, because the record lives on.
    m_fileWriter = writer.get();
    bool ok = reader.read(transfer) && writer->isGood();
    m_fileWriter = nullptr;
    if (!ok) writer->discard();
    // close() stands first in the condition so that it also runs after a failure, following
    // discard(). If close() itself fails, the result is false even though all the bytes were
    // passed on.
    ok = writer->close() && ok;
    if (!ok) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "could not write ", path);
    return ok;
}

bool CAUCEntryData::writeFromFile(SDDI::CDeviceCatalogWriter& writer, const std::string& path,
                                  SERI::ISerializable& transfer)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    std::unique_ptr<FSAI::IReader> reader(files != nullptr ? files->openReader(path) : nullptr);
    m_fileReader = reader.get();
    const bool ok = writer.write(transfer);
    m_fileReader = nullptr;
    // To read() a file that breaks off looks like the end of the content, so the entry writer may
    // report success. Asking the reader afterwards turns that into a failure; a file that could
    // not be opened as an object at all does not count as one.
    const bool failed = reader && reader->hasFailed();
    if (failed) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "could not read ", path);
    return ok && !failed;
}

// The reader object gets this while the record is still being constructed. It may only store the
// pointer at that point, as CRawTransfer does, and not call the record's virtual methods.
CAUCElementTreePackerData::CAUCElementTreePackerData() : m_reader(new CAUCElementTreePackerDataReader(this)) {}

CAUCElementTreePackerData::~CAUCElementTreePackerData() = default;

bool CAUCElementTreePackerData::readData(SDDI::CDeviceCatalogReader& reader)
{
    return reader.read(*m_reader);
}

bool CAUCElementTreePackerData::writeData(SDDI::CDeviceCatalogWriter& writer)
{
    return writer.write(*m_reader);
}

CAUCUsdFileData::CAUCUsdFileData() : m_reader(new CAUCUsdFileDataReader(this)) {}

CAUCUsdFileData::~CAUCUsdFileData() = default;

std::string CAUCUsdFileData::contentFile() const
{
    return makeBackupPath(getDataName() + ".bin", true);
}

bool CAUCUsdFileData::readData(SDDI::CDeviceCatalogReader& reader)
{
    return readIntoFile(reader, contentFile(), *m_reader);
}

bool CAUCUsdFileData::writeData(SDDI::CDeviceCatalogWriter& writer)
{
    return writeFromFile(writer, contentFile(), *m_reader);
}

CAUCExpFileData::CAUCExpFileData() : m_reader(new CAUCExpFileDataReader(this)) {}

CAUCExpFileData::~CAUCExpFileData() = default;

std::string CAUCExpFileData::contentFile() const
{
    // readData() and writeData() make the same test. All three must agree, or the content would be
    // kept in the blocks and looked for in a file, or the reverse.
    return isBeforeVersion4() ? std::string() : makeBackupPath(getDataName(), true);
}

bool CAUCExpFileData::readData(SDDI::CDeviceCatalogReader& reader)
{
    if (isBeforeVersion4()) return reader.read(*m_reader);
    return readIntoFile(reader, contentFile(), *m_reader);
}

bool CAUCExpFileData::writeData(SDDI::CDeviceCatalogWriter& writer)
{
    if (isBeforeVersion4()) return writer.write(*m_reader);
    return writeFromFile(writer, contentFile(), *m_reader);
}

}  // namespace AUC

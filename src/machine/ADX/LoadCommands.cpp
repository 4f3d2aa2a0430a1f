/*
 * Sends a stored file or its thumbnail. The shared base reads the path, starts the walk from the
 * catalogue's root in visitFolder and hands the first matching entry to load. The icon is a
 * catalogue property, so its load builds the reply and finishes at once. The file takes one step
 * more: load notes the entry's facts and requests a reader, and onReader later builds the whole
 * frame in m_frame, with the file's bytes appended directly to it. In both cases m_reply stays
 * empty until there is a success, which is how getReply recognises a failure.
 */
#include "machine/ADX/LoadCommands.h"

#include "machine/ADX/AdxContent.h"
#include "machine/ADX/TraceHelpers.h"
#include "machine/ADX/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileOutput.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"

namespace ADX {

namespace {

constexpr std::int32_t kLoadThumbnail = 44;
constexpr std::int32_t kLoadDesignColorInformation = 79;
// The size of one read, and also the spare room reserved at the end of the frame.
constexpr int kLoadCommandPiece = 2048;

// The bytes of a byte-array property, empty without one.
std::string propertyBytes(const PCC::CCatalogNode& node, std::int32_t id)
{
    const MMU::CRcPtr<PARI::CParameter> property = node.getProperty(id);
    // A missing property, one without a value and one of another type all give the same empty
    // string.
    const PARI::CVariant* value = property.isNull() ? nullptr : property->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isByteArray()) return {};
    const BTI::CByteArray& bytes = value->getByteArray();
    // Built with an explicit length, so zero bytes inside the data are kept.
    return std::string(reinterpret_cast<const char*>(bytes.getConstData()), bytes.getSize());
}

}  // namespace

CEntryLoadCommand::CEntryLoadCommand(const CReaderPtr& reader, std::uint32_t bodyLength, const char* traceName)
    : CDeviceCommand(reader, traceName, ErrorCode::kNoFolder)
{
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag != "Path") {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Unknown tag in LoadFile message: ", tag);
            return EItem::Unknown;
        }
        m_path = readValueText(length);
        m_valid = true;
        return EItem::Taken;
    });
}

std::string CEntryLoadCommand::getReply()
{
    // An error outweighs a reply already built, and an empty m_reply means that load or onReader
    // never got to a result.
    if (m_reply.empty() || getErrorCode() != ErrorCode::kNone) buildStatusReply(false);
    return m_reply;
}

void CEntryLoadCommand::visitFolder(const CFolderPtr& folder)
{
    if (folder.isNull()) {
        finish(ErrorCode::kNoEntry);
        return;
    }
    // The root only: sub-folders met in the listing are passed over.
    if (folder.get() == getCatalogFolder().get()) walkToFile(folder);
}

void CEntryLoadCommand::visitEntry(const CEntryPtr& entry)
{
    // m_found lets only the first match through. It also protects the file command, whose load
    // replaces m_fileName with the stored spelling, after which this comparison would no longer
    // hold.
    if (!m_valid || m_found || toUpper(entry->getName()) != m_fileName) return;
    m_found = true;
    load(*entry.get());
}

CCmdLoadFile::CCmdLoadFile(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CEntryLoadCommand(reader, bodyLength, "CCmdLoadFile")
{
}

bool CCmdLoadFile::execute()
{
    return startWithDevice("CCmdLoadFile::execute: <");
}

void CCmdLoadFile::load(const PCC::CCatalogEntry& entry)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadFile::visitEntry: loading <",
              entry.getName(), ">");
    // onReader receives only the reader, so everything the reply says about the entry is copied
    // here beforehand.
    m_fileName = entry.getName();
    m_readOnly = entry.isReadOnly();
    m_designType = getDesignType(entry);
    m_designInfo = propertyBytes(entry, kLoadDesignColorInformation);
    m_sizeHint = entry.getSize();
    requestReader(entry);
}

void CCmdLoadFile::onReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadFile::logicDeviceReceiveReader");
    CBody body;
    body.text("FileName", m_fileName).boolean("Valid", true).text("Type", m_designType).boolean("ReadOnly", m_readOnly);
    if (!m_designInfo.empty()) body.text("DesignInfo", m_designInfo);
    const std::string content = makeContent("LoadResult", body);
    // Room for the file as the catalogue gives its size (and a piece more, so that a right
    // size needs no second buffer): the frame grows no further when it is right.
    m_frame.reserve(kFrameHeaderSize + content.size() + std::min<std::size_t>(m_sizeHint, kLargestFile) + kLoadCommandPiece);
    // A placeholder header, as the length is not known until the file has been read. The items
    // must follow before the read, because CDesignData takes the frame's end at that moment as the
    // start of the file.
    m_frame = frameHeader(0);
    m_frame += content;
    // Reported before the read and again after it, since appending may have enlarged the buffer.
    setReplyBytesHeld(m_frame.capacity());
    CDesignData data(m_frame);
    if (!reader.isNull()) reader->read(data);
    if (data.isTooLarge()) {
        // Swapping with a temporary gives the memory back, which clear need not do. The empty
        // frame also makes hasFramedReply false, so the failure goes out as a status reply.
        std::string().swap(m_frame);
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "CCmdLoadFile: <", m_fileName,
                  "> is larger than a reply carries (", static_cast<std::int32_t>(kLargestFile), " bytes)");
        finish(ErrorCode::kNoDesignData);
        return;
    }
    // The length covers items and file but not the header itself: 120 bytes of content and a file
    // of 5000 give 5120. The header is then overwritten in place.
    const std::string length = frameHeader(m_frame.size() - kFrameHeaderSize);
    m_frame.replace(0, kFrameHeaderSize, length);
    setReplyBytesHeld(m_frame.capacity());
    // Only the items are kept here, without the file. Were m_reply left empty, getReply would
    // answer with a failure status despite the success.
    m_reply = content;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "CCmdLoadFile::CDesignData::serialize: size  <",
              static_cast<std::int32_t>(data.getSize()), ">");
    finish(ErrorCode::kNone);
}

// Hands the frame over to the caller and leaves m_frame empty, so hasFramedReply turns false and a
// second call returns an empty string. The held size drops to 0 because the bytes are no longer
// kept here.
std::string CCmdLoadFile::takeFramedReply()
{
    setReplyBytesHeld(0);
    return std::exchange(m_frame, std::string());
}

SERI::IInputStreamer& CCmdLoadFile::CDesignData::readFrom(SERI::IInputStreamer& streamer)
{
    // Marks where the file begins behind the header and items; getSize and the trimming below
    // count from here, so it must be set before the first append.
    m_start = m_frame.size();
    m_tooLarge = false;
    char piece[kLoadCommandPiece];
    while (streamer.isOK()) {
        const int count = streamer.readRaw(piece, kLoadCommandPiece);
        if (count <= 0) break;
        // Checked before appending, so the frame never exceeds the limit. A file of exactly 15
        // MiB, 7680 full pieces, still passes; one byte more is refused.
        if (getSize() + static_cast<std::size_t>(count) > kLargestFile) {
            m_tooLarge = true;
            // Cuts off the file's bytes read so far but keeps the header and items.
            m_frame.resize(m_start);
            break;
        }
        m_frame.append(piece, static_cast<std::size_t>(count));
    }
    // The trace shows the first and the last bytes.
    const std::size_t size = getSize();
    // Taken after the loop, because appending can move the frame's buffer.
    const char* content = m_frame.data() + m_start;
    // Below 50 bytes the content is shown whole; from 50 on, the first and last 25 bytes do not
    // overlap.
    const std::string ends = size < 50 ? std::string(content, size) : std::string(content, 25) + std::string(content + size - 25, 25);
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadFile::CDesignData::deserialize: size  <",
              static_cast<std::int32_t>(getSize()), ">");
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadFile::CDesignData::deserialize: value <",
              abbreviateBinary(ends), ">");
    return streamer;
}

// Writes only the file's bytes, leaving out the header and items that precede them in the same
// frame.
SERI::IOutputStreamer& CCmdLoadFile::CDesignData::writeTo(SERI::IOutputStreamer& streamer)
{
    streamer.writeRaw(m_frame.data() + m_start, static_cast<int>(getSize()));
    streamer.flush();
    return streamer;
}

CCmdLoadIcon::CCmdLoadIcon(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CEntryLoadCommand(reader, bodyLength, "CCmdLoadIcon")
{
}

bool CCmdLoadIcon::execute()
{
    return startWithDevice("CCmdLoadIcon: load icon from <");
}

void CCmdLoadIcon::visitEntry(const CEntryPtr& entry)
{
    // Traces the entries looked at up to the match, then leaves the decision to the shared
    // visitEntry. An entry without a parent is traced with an empty folder name.
    if (m_valid && !m_found) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadIcon::visitFolder <",
                  entry->getParent().isNull() ? std::string() : entry->getParent()->getName(), "> - child <", entry->getName(), ">");
    }
    CEntryLoadCommand::visitEntry(entry);
}

void CCmdLoadIcon::load(const PCC::CCatalogEntry& entry)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadIcon::visitEntry: loading <",
              entry.getName(), ">");
    // Only a missing property counts as no icon. One that is present but holds no byte array still
    // succeeds, with an empty "DesignInfo".
    if (!entry.hasProperty(kLoadThumbnail)) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadIcon::visitEntry: no icon for <",
                  entry.getName(), ">");
        finish(ErrorCode::kNoThumbnail);
        return;
    }
    // The reply is complete before finish is called, and no reader is needed.
    m_reply = makeContent("LoadResult", CBody().boolean("Valid", true).text("DesignInfo", propertyBytes(entry, kLoadThumbnail)));
    finish(ErrorCode::kNone);
}

}  // namespace ADX

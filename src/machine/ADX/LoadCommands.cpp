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
constexpr int kLoadCommandPiece = 2048;

// The bytes of a byte-array property, empty without one.
std::string propertyBytes(const PCC::CCatalogNode& node, std::int32_t id)
{
    const MMU::CRcPtr<PARI::CParameter> property = node.getProperty(id);
    const PARI::CVariant* value = property.isNull() ? nullptr : property->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isByteArray()) return {};
    const BTI::CByteArray& bytes = value->getByteArray();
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
    if (!m_valid || m_found || toUpper(entry->getName()) != m_fileName) return;
    m_found = true;
    load(*entry.get());
}

CCmdLoadFile::CCmdLoadFile(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CEntryLoadCommand(reader, bodyLength, "CCmdLoadFile"), m_designData(std::make_unique<CDesignData>())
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
    m_fileName = entry.getName();
    m_readOnly = entry.isReadOnly();
    m_designType = getDesignType(entry);
    m_designInfo = propertyBytes(entry, kLoadDesignColorInformation);
    requestReader(entry);
}

void CCmdLoadFile::onReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadFile::logicDeviceReceiveReader");
    if (!reader.isNull()) reader->read(*m_designData);
    if (m_designData->isTooLarge()) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "CCmdLoadFile: <", m_fileName,
                  "> is larger than a reply carries (", static_cast<std::int32_t>(kLargestFile), " bytes)");
        finish(ErrorCode::kNoDesignData);
        return;
    }
    CBody body;
    body.text("FileName", m_fileName).boolean("Valid", true).text("Type", m_designType).boolean("ReadOnly", m_readOnly);
    if (!m_designInfo.empty()) body.text("DesignInfo", m_designInfo);
    m_header = makeContent("LoadResult", body);
    m_reply = m_header;
    finish(ErrorCode::kNone);
}

void CCmdLoadFile::writeResponseStream(const CWriterPtr& writer)
{
    SERI::CTextFileOutput output(writer, SERI::kFormatBinary);
    m_designData->writeTo(output);
    const std::int32_t state = output.getState();
    if (state == SERI::IStreamer::kStateGood) return;
    const char* text = state == 2 ? "Error deserializing object instance of "
                       : state == 3 ? "XML write error on object instance of "
                                    : "Unknown error in CLoadObject while deserializing object of ";
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Out, text, m_fileName, ".");
}

SERI::IInputStreamer& CCmdLoadFile::CDesignData::readFrom(SERI::IInputStreamer& streamer)
{
    m_content.clear();
    m_tooLarge = false;
    char piece[kLoadCommandPiece];
    while (streamer.isOK()) {
        const int count = streamer.readRaw(piece, kLoadCommandPiece);
        if (count <= 0) break;
        if (m_content.size() + static_cast<std::size_t>(count) > kLargestFile) {
            m_tooLarge = true;
            m_content.clear();
            break;
        }
        m_content.append(piece, static_cast<std::size_t>(count));
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadFile::CDesignData::deserialize: size  <",
              static_cast<std::int32_t>(m_content.size()), ">");
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadFile::CDesignData::deserialize: value <",
              abbreviateBinary(m_content), ">");
    return streamer;
}

SERI::IOutputStreamer& CCmdLoadFile::CDesignData::writeTo(SERI::IOutputStreamer& streamer)
{
    streamer.writeRaw(m_content.data(), static_cast<int>(m_content.size()));
    streamer.flush();
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "CCmdLoadFile::CDesignData::serialize: size  <",
              static_cast<std::int32_t>(m_content.size()), ">");
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "CCmdLoadFile::CDesignData::serialize: value <",
              abbreviateBinary(m_content), ">");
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
    if (!entry.hasProperty(kLoadThumbnail)) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadIcon::visitEntry: no icon for <",
                  entry.getName(), ">");
        finish(ErrorCode::kNoThumbnail);
        return;
    }
    m_reply = makeContent("LoadResult", CBody().boolean("Valid", true).text("DesignInfo", propertyBytes(entry, kLoadThumbnail)));
    finish(ErrorCode::kNone);
}

}  // namespace ADX

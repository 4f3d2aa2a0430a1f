/*
 * Finds one child of a device folder by name or id and turns its entries into XML text kept in
 * m_xml. execute requests the device; when visitFolder is given a folder, it picks the match, lets
 * writeObject collect the text through visitEntry, and only then finishes the command. After a
 * success the reply is getReplyHeader followed by writeResponseStream, and after a failure
 * getReply carries the error code. The text must therefore be complete before finish is called.
 */
#include "machine/ADX/CCmdLoadObject.h"

#include "machine/ADX/AdxContent.h"
#include "machine/ADX/TraceChannel.h"
#include "machine/ADX/TraceHelpers.h"
#include "parameters/PARI/CReadParamSet.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace ADX {

namespace {

constexpr std::size_t kLoadPiece = 2048;

}  // namespace

CCmdLoadObject::CCmdLoadObject(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeviceCommand(reader, "CCmdLoadObject", ErrorCode::kNoFolder)
{
    bool stopped = false;
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag == "ClassName") {
            m_deviceName = readValueText(length);
        } else if (tag == "ObjectName") {
            m_objectName = readValueText(length);
        } else if (tag == "ObjectId") {
            // Remembers that an id was sent. Without the flag, a request by name alone would also
            // match a child whose id equals the default 0.
            m_hasObjectId = true;
            return readIdItem(length, m_objectId, stopped);
        } else {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in LoadObject message: ", tag);
            return EItem::Unknown;
        }
        return EItem::Taken;
    });
    // Leaves before m_valid is set, so execute refuses the command, and getReply reports the code
    // that readIdItem stored.
    if (stopped) return;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CCmdLoadObject - DeviceName= <", m_deviceName,
              "> ObjectName= <", m_objectName, "> ObjectId= <", m_objectId, ">");
    m_valid = true;
}

bool CCmdLoadObject::execute()
{
    if (!m_valid) return false;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadObject: looking for object <",
              m_deviceName, "> <", m_objectName, "> <", m_objectId, ">");
    return requestDevice(m_deviceName);
}

void CCmdLoadObject::onDevice(SDDI::ILogicDevice* device)
{
    // Cleared before the base class goes on, because visitFolder ignores folders while an object
    // counts as found.
    m_objectFound = false;
    CDeviceCommand::onDevice(device);
}

void CCmdLoadObject::onFolder(const CFolderPtr& folder)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadObject: open catalog <",
              folder.isNull() ? std::string() : folder->getName(), ">");
    CDeviceCommand::onFolder(folder);
}

void CCmdLoadObject::onError()
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "CCmdLoadObject::logicDeviceError <",
              m_deviceName, "> <", m_objectName, ">");
    // If the command has already ended, this call changes nothing, as end accepts only the first
    // outcome.
    finish(ErrorCode::kNoFolder);
}

// Only traced: a reader is not needed here, and its arrival does not end the command.
void CCmdLoadObject::onReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>&)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadObject::logicDeviceReceiveReader");
}

void CCmdLoadObject::onCatalogChanged(const CFolderPtr& folder)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadObject:: device catalog ",
              folder.isNull() ? std::string() : folder->getName(), " changed!");
}

void CCmdLoadObject::visitFolder(const CFolderPtr& folder)
{
    // After a match, further folders are ignored, so the text already built is not replaced.
    if (!m_valid || m_objectFound) return;
    if (folder.isNull()) {
        finish(ErrorCode::kNoObject);
        return;
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadObject::visitFolder <",
              folder->getName(), "> <", static_cast<std::int32_t>(folder->getObjectId()), ">");
    PCC::CCatalogFolder::CIterator it = folder->getIterator(PCC::kNodeName, false);
    while (folder->hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr child = folder->nextChild(it);
        // Either criterion is enough, and the iteration order decides between them. With name "A"
        // and id 7 requested, a child "Z" with id 7 is met before "A" and is taken.
        const bool matches = child->getName() == m_objectName || (m_hasObjectId && child->getObjectId() == m_objectId);
        if (!matches) continue;
        m_objectFound = true;
        // A match that is no folder ends the search without trying later children, and the command
        // finishes with kNoObject below.
        if (!child->isFolder()) break;
        // Comes before finish, which calls the done callback before it returns; a reply fetched
        // from there needs the whole text.
        writeObject(static_cast<const PCC::CCatalogFolder&>(*child.get()));
        finish(ErrorCode::kNone);
        return;
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "CCmdLoadObject::visitFolder file <",
              m_objectName, "> <", m_objectId, "> not found!");
    finish(ErrorCode::kNoObject);
}

void CCmdLoadObject::writeObject(const PCC::CCatalogFolder& object)
{
    // Assigns rather than appends, so each run starts a new text. visitEntry then adds its items,
    // and the closing tags have to come after the loop.
    m_xml = "<OBJECT>\r\n<SRC_INFO ID=\"" + toDecimalText(object.getObjectId()) + "\">\r\n<FolderEntries SIZE=\"0\">\r" +
            "<Element TYPE=\"CatalogEntry\">\r\n";
    PCC::CCatalogFolder::CIterator it = object.getIterator(PCC::kNodeName, false);
    while (object.hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr child = object.nextChild(it);
        // Sub-folders of an object are no data items of it.
        if (!child->isFolder()) child->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    }
    m_xml += "</Element>\r\n</FolderEntries>\r\n</SRC_INFO>\r\n</OBJECT>\r\n";
}

// Reached through accept in writeObject; it appends to m_xml and relies on the opening tags being
// there already.
void CCmdLoadObject::visitEntry(const CEntryPtr& entry)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdLoadObject::visitEntry <", entry->getName(),
              ">");
    if (!m_valid) return;
    PARI::CReadParamSet properties = entry->getProperties();
    m_xml += "<DataItem name=\"" + entry->getName() + "\">\r\n";
    properties.toXml(m_xml);
    m_xml += "</DataItem>\r\n";
}

const std::string& CCmdLoadObject::getReplyHeader()
{
    // Kept in a member because the method returns a reference, which a local string would not
    // outlive. Each call rebuilds it.
    m_header = makeContent("LoadResult", CBody().boolean("Valid", true));
    return m_header;
}

void CCmdLoadObject::writeResponseStream(const CWriterPtr& writer)
{
    // The last piece is cut to what is left: 5000 bytes go out as 2048, 2048 and 904. An empty
    // text writes nothing.
    for (std::size_t at = 0; at < m_xml.size(); at += kLoadPiece) {
        const std::size_t count = std::min(kLoadPiece, m_xml.size() - at);
        writer->writeRaw(m_xml.data() + at, static_cast<int>(count));
    }
}

}  // namespace ADX

/*
 * Writes new properties into the entries of one stored object, taking them from XML text that
 * follows the request's items. The constructor gathers that text in m_data, and onFolder finds the
 * object and scans it with all its sub-folders. For each entry with usable data, change issues a
 * request and counts it in m_pending. onEntry and onError count the answers down, and answered
 * ends the command once the scan is done and nothing is outstanding.
 */
#include "machine/ADX/CCmdStoreObject.h"

#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/TraceChannel.h"
#include "parameters/PARI/CReadParamSet.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"

namespace ADX {

namespace {

constexpr int kStorePiece = 2048;

constexpr auto storeObjectInfo = [](const auto&... parts) { traceProcessingInfo(parts...); };
constexpr auto storeObjectError = [](const auto&... parts) { traceProcessingError(parts...); };

}  // namespace

CCmdStoreObject::CCmdStoreObject(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeviceCommand(reader, "CCmdStoreObject", ErrorCode::kNoFolder)
{
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag == "ClassName") {
            m_deviceName = readValueText(length);
        } else if (tag == "ObjectName") {
            m_objectName = readValueText(length);
        } else {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in StoreObject message: ", tag);
            return EItem::Unknown;
        }
        return EItem::Taken;
    });
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CCmdStoreObject: DeviceName= <", m_deviceName,
              "> ObjectName= <", m_objectName, ">");
    // A malformed request leaves before the data is read and before m_valid is set, so execute
    // refuses it.
    if (!isRequestWellFormed()) return;
    char piece[kStorePiece];
    // readItems has left the position just behind the items, so what remains is the XML. It is
    // joined into one string, which lets propertiesOf find a tag that was split between two
    // pieces.
    while (request().isGood()) {
        const int count = request().readBytes(piece, kStorePiece);
        if (count <= 0) break;
        m_data.append(piece, static_cast<std::size_t>(count));
    }
    m_valid = true;
}

bool CCmdStoreObject::execute()
{
    if (!m_valid) return false;
    storeObjectInfo("CCmdStoreObject: looking for object <", m_deviceName + "> <" + m_objectName, ">");
    return requestDevice(m_deviceName);
}

std::string CCmdStoreObject::getReply()
{
    return builtStatusReply();
}

void CCmdStoreObject::onDevice(SDDI::ILogicDevice* device)
{
    // Cleared before the base class goes on, so that onFolder will scan again.
    m_objectFound = false;
    CDeviceCommand::onDevice(device);
}

void CCmdStoreObject::onFolder(const CFolderPtr& folder)
{
    storeObjectInfo("CCmdStoreObject: open catalog <", folder->getName(), ">");
    setCatalogFolder(folder);
    // setCatalogFolder keeps the first folder, so a different one arriving later is ignored here,
    // as is the same one once the object has been found.
    if (m_objectFound || folder.get() != getCatalogFolder().get()) return;
    const PCC::CCatalogFolder::CNodePtr object = folder->findChild(m_objectName);
    if (object.isNull() || !object->isFolder()) {
        storeObjectError("CCmdStoreObject::visitFolder file <", m_objectName, object.isNull() ? "> not found!" : "> is no folder!");
        finish(ErrorCode::kNoObject);
        return;
    }
    m_objectFound = true;
    scan(static_cast<const PCC::CCatalogFolder&>(*object.get()));
    // Set only after the whole scan. An answer that arrives during the scan lowers m_pending, but
    // cannot end the command while entries are still to come.
    m_scanDone = true;
    // Covers a scan that asked for no change and one whose changes have all been answered; no
    // later answer would end the command.
    if (m_pending == 0) answered();
}

// Goes down through sub-folders at any depth. Entries are looked up by name alone, so two of the
// same name in different sub-folders receive the same data.
void CCmdStoreObject::scan(const PCC::CCatalogFolder& folder)
{
    storeObjectInfo("CCmdStoreObject::visitFolder <", folder.getName(), ">");
    PCC::CCatalogFolder::CIterator it = folder.getIterator(PCC::kNodeName, false);
    while (folder.hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr child = folder.nextChild(it);
        if (child->isFolder()) {
            scan(static_cast<const PCC::CCatalogFolder&>(*child.get()));
        } else {
            change(static_cast<const PCC::CCatalogEntry&>(*child.get()));
        }
    }
}

SDDI::ILogicDevice::CPropertiesPtr CCmdStoreObject::propertiesOf(const std::string& name) const
{
    // The closing quote belongs to the search text, so an entry "A" does not pick up the data of
    // "AB".
    const std::string startTag = "<DataItem name=\"" + name + "\">";
    const std::size_t start = m_data.find(startTag);
    if (start == std::string::npos) {
        storeObjectError("CCmdStoreObject::visitEntry - data for <", name, "> : parse start tag!");
        return {};
    }
    const std::size_t inside = start + startTag.size();
    const std::size_t end = m_data.find("</DataItem>", inside);
    if (end == std::string::npos) {
        storeObjectError("CCmdStoreObject::visitEntry - data for <", name, "> : parse error end tag!");
        return {};
    }
    const std::string item = m_data.substr(inside, end - inside);
    const std::size_t content = item.find("<Content");
    // For the item "<ParameterSet><Content/></ParameterSet>", content is 14 and setEnd is 24, so
    // 11 characters are taken: "<Content/><". The check that setEnd is not before content keeps
    // the unsigned length from wrapping.
    const std::size_t setEnd = item.rfind("</ParameterSet>");
    if (content == std::string::npos || setEnd == std::string::npos || setEnd < content) {
        storeObjectError("CCmdStoreObject::visitEntry - cannot load new parameters <", name, ">");
        return {};
    }
    // From "<Content" up to the "<" of the set's end tag.
    const std::string text = item.substr(content, setEnd - content + 1);
    storeObjectInfo("CCmdStoreObject::visitEntry - data for <", name, "> : <" + text + ">");
    PARI::CReadParamSet set;
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXML2ObjStreamer streamer(&reader);
    set.readFrom(streamer);
    if (streamer.getState() != SERI::IStreamer::kStateGood) {
        storeObjectError("CCmdStoreObject::visitEntry - cannot load new parameters <", name, ">");
        return {};
    }
    return SDDI::ILogicDevice::CPropertiesPtr(new SDDI::CEntryProperties(set));
}

void CCmdStoreObject::change(const PCC::CCatalogEntry& entry)
{
    storeObjectInfo("CCmdStoreObject::visitEntry <", entry.getName(), ">");
    const SDDI::ILogicDevice::CPropertiesPtr properties = propertiesOf(entry.getName());
    // An entry without usable data stays as it is and does not make the command fail.
    if (properties.isNull()) return;
    // Counted before the request goes out. If the answer came at once and found 0, onEntry would
    // drop it, and the later increment would never be taken back.
    ++m_pending;
    requestChange(entry, properties);
    storeObjectInfo("CCmdStoreObject::visitEntry - changeCatalogEntry called for <", entry.getName(), ">");
}

void CCmdStoreObject::onEntry(const CEntryPtr&)
{
    // An entry reported while no change is outstanding is no answer to this command and must not
    // take the count below zero.
    if (m_pending == 0) return;
    --m_pending;
    answered();
}

void CCmdStoreObject::onError()
{
    // With nothing outstanding, the error ends the command at once. Otherwise it counts as the
    // answer to one change.
    if (m_pending == 0) {
        storeObjectError("CCmdStoreObject::logicDeviceError <", m_deviceName + "> <" + m_objectName, ">");
        finish(ErrorCode::kNoFolder);
        return;
    }
    --m_pending;
    // Only noted here, so that the remaining answers are still awaited before the failure is
    // reported.
    m_changeFailed = true;
    answered();
}

void CCmdStoreObject::answered()
{
    // With three changes outstanding after the scan, the first two answers return here and the
    // third goes on. One failure among them makes the whole command fail, and changes already made
    // are not undone here.
    if (!m_scanDone || m_pending != 0) return;
    if (m_changeFailed) {
        storeObjectError("CCmdStoreObject: a change of <", m_objectName, "> failed");
        finish(ErrorCode::kNoFolder);
        return;
    }
    // Built before finish, since the done callback runs inside it. A reply fetched without this
    // text would be the failed status from builtStatusReply.
    buildStatusReply(true);
    finish(ErrorCode::kNone);
}

}  // namespace ADX

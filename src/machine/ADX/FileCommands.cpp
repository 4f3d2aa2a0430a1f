/*
 * Answers whether a file exists and renames a file, both going from a parsed request through a
 * device's catalogue to a reply. The constructors read the items, execute asks for the device, and
 * visitFolder searches from the folder it is given. The existence query ends right there. The
 * rename goes on: visitFolder sends the matching child into visitEntry, which asks the device for
 * the change, and success is reported once the device's answer reaches onSuccess. m_renameIssued
 * separates the search from the wait for that answer.
 */
#include "machine/ADX/FileCommands.h"

#include "machine/ADX/AdxContent.h"
#include "machine/ADX/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDD/CCatalogDevice.h"
#include "persistence/SDDI/CEntryProperties.h"

namespace ADX {

CCmdFileExist::CCmdFileExist(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeviceCommand(reader, "CCmdFileExist", ErrorCode::kNoFolder)
{
    std::string fileItem;
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag == "FileName") {
            fileItem = readValueText(length);
        } else if (tag == "Path") {
            m_path = readValueText(length);
        } else {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "CCmdFileExisst: invalid ID-tag in message <",
                      tag, ">");
            // Returns before m_valid is set, so an unknown item alone does not make the request
            // valid.
            return EItem::Unknown;
        }
        m_valid = true;
        return EItem::Taken;
    });
    m_fileName = fileItem;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CCmdFileExist - FileName <", fileItem, ">");
}

bool CCmdFileExist::execute()
{
    return startWithDevice("CCmdFileExist::execute: <");
}

void CCmdFileExist::visitFolder(const CFolderPtr& root)
{
    if (!m_valid) return;
    // The file is looked for in its own folder of the catalogue.
    const CFolderPtr folder = findFolder(root, m_folderPath);
    // The null test comes first, so holdsName is not reached without a folder and the file then
    // counts as not found.
    m_fileFound = !folder.isNull() && holdsName(*folder.get(), m_fileName, true);
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdFileExist::visitFolder: <",
              root->getName(), "> <", m_fileName, "> - found: ", static_cast<std::int32_t>(m_fileFound));
    // The code does not change the form of the answer: getReply builds the same result content
    // whatever the command ended with.
    finish(folder.isNull() ? ErrorCode::kNoFolder : ErrorCode::kNone);
}

std::string CCmdFileExist::getReply()
{
    // The inner test avoids a double slash for a file at the root: device "D", folders "A/B" and
    // file "X" give "D/A/B/X", and without folders "D/X".
    const std::string name = m_deviceName + "/" + (m_folderPath.empty() ? "" : m_folderPath + "/") + m_fileName;
    return makeContent("FileExistResult", CBody().text("FileName", name).boolean("FileFound", m_fileFound));
}

CCmdRenameFile::CCmdRenameFile(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeviceCommand(reader, "CCmdRenameFile", ErrorCode::kRenameRefused)
{
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag == "SourcePath") {
            m_path = readValueText(length);
            // Only the source path makes the request valid. A missing destination name stays empty
            // and is left to the name check in visitFolder.
            m_valid = true;
        } else if (tag == "DestinationName") {
            m_destinationName = readValueText(length);
        } else {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in StoreFile message: ", tag);
            return EItem::Unknown;
        }
        return EItem::Taken;
    });
}

bool CCmdRenameFile::execute()
{
    if (!splitPath("CCmdRenameFile::execute: <")) return false;
    // Upper-cased once here, so the name check, the search for a clash and the property sent to
    // the device all use the same spelling.
    m_destinationName = toUpper(m_destinationName);
    return requestDevice(m_deviceName);
}

void CCmdRenameFile::visitFolder(const CFolderPtr& folder)
{
    // A target folder already set means the search has run; a later folder delivery must not start
    // a second rename.
    if (!m_valid || !m_targetFolder.isNull()) return;
    adjustPath(m_folderPath);
    // An empty path means the file lies directly in the delivered folder; otherwise the search
    // starts at the catalogue's root.
    m_targetFolder = m_folderPath.empty() ? folder : findFolder(getCatalogFolder(), m_folderPath);
    if (m_targetFolder.isNull()) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "CCmdRenameFile::visitFolder: folder <",
                  m_folderPath, "> not found!");
        finish(ErrorCode::kNoTargetFolder);
        return;
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdRenameFile::visitFolder: found folder <",
              m_targetFolder->getName(), ">.");
    // nameRefusal gives null for a usable name, otherwise the reason as text for the trace.
    if (const char* refusal = SDD::CCatalogDevice::nameRefusal(m_destinationName)) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::In, "CCmdRenameFile::visitFolder: the name <",
                  m_destinationName, "> ", refusal);
        finish(ErrorCode::kRenameRefused);
        return;
    }
    if (holdsName(*m_targetFolder.get(), m_destinationName, false)) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdRenameFile::visitFolder: file <",
                  m_destinationName, "> already exists.");
        finish(ErrorCode::kNameExists);
        return;
    }
    // Folders are skipped even when their name matches. accept leads into visitEntry, which sets
    // m_renameIssued and so ends the loop after the first match.
    PCC::CCatalogFolder::CIterator it = m_targetFolder->getIterator(PCC::kNodeName, false);
    while (!m_renameIssued && m_targetFolder->hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr child = m_targetFolder->nextChild(it);
        if (!child->isFolder() && toUpper(child->getName()) == m_fileName) child->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    }
    if (!m_renameIssued) finish(ErrorCode::kNoEntry);
}

void CCmdRenameFile::visitEntry(const CEntryPtr& entry)
{
    if (!m_valid) return;
    // Tested before the name comparison: the answer carries the new name, which would not match
    // m_fileName and would be dropped.
    if (m_renameIssued) {
        // The device's answer: the entry under its new name.
        onSuccess();
        return;
    }
    if (toUpper(entry->getName()) != m_fileName) return;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdRenameFile::visitEntry: renaming from <",
              entry->getName(), "> to <", m_destinationName, ">");
    // Set before the request goes out, so that an answer arriving while requestChange is still
    // running is recognised as one.
    m_renameIssued = true;
    SDDI::ILogicDevice::CPropertiesPtr properties(new SDDI::CEntryProperties);
    properties->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(PCC::kNodeName, new PARI::CVariant(m_destinationName))));
    requestChange(*entry.get(), properties);
}

// Reached from visitEntry and from onCatalogChanged, whichever way the device confirms. The reply
// is built before finish, so it exists when the command counts as ended.
void CCmdRenameFile::onSuccess()
{
    buildStatusReply(true);
    finish(ErrorCode::kNone);
}

// The folder serves the trace alone and may be null; the notification itself is the confirmation.
void CCmdRenameFile::onCatalogChanged(const CFolderPtr& folder)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdRenameFile::logicDeviceCatalogChanged <",
              folder.isNull() ? std::string() : folder->getName(), ">");
    onSuccess();
}

std::string CCmdRenameFile::getReply()
{
    return builtStatusReply();
}

}  // namespace ADX

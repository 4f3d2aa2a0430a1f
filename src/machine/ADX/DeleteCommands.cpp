/*
 * Carries out the PC's requests to delete a folder or a file on a device. The shared constructor
 * reads the path, execute asks the device for its catalogue, and the folder callbacks then look up
 * the target and ask the device to delete it. m_deleting marks that this second request is under
 * way, so the answer that follows counts as success. A failure found during the search ends the
 * command through finish with an error code.
 */
#include "machine/ADX/DeleteCommands.h"

#include "machine/ADX/TraceChannel.h"
#include "persistence/PCC/CCatalogFolder.h"

namespace ADX {

namespace {

// The one device on which CCmdDeleteFolder::execute accepts a folder deletion; any other name is
// refused with kNotAllowed.
constexpr const char* kDeleteEmbroideryCard = "EBY_PC_CARD";

}  // namespace

// The request becomes valid only when a Path item is found. Other tags are traced and reported as
// Unknown, and if Path came twice the later one would win.
CDeleteCommand::CDeleteCommand(const CReaderPtr& reader, std::uint32_t bodyLength, const char* traceName, const char* command,
                               std::int32_t deviceErrorCode)
    : CDeviceCommand(reader, traceName, deviceErrorCode)
{
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag != "Path") {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in ", command, " message: ", tag);
            return EItem::Unknown;
        }
        m_path = readValueText(length);
        m_valid = true;
        return EItem::Taken;
    });
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, traceName, " - Path <", m_path, ">");
}

std::string CDeleteCommand::getReply()
{
    return builtStatusReply();
}

// On failure this ends the command itself, so a caller that gets null must simply return and not
// call finish again.
CDeviceCommand::CFolderPtr CDeleteCommand::targetParent(const CFolderPtr& root)
{
    const CFolderPtr parent = findFolder(root, m_folderPath);
    if (parent.isNull()) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, traceName(),
                  "::visitFolder - no childs found for <", m_folderPath, ">");
        m_valid = false;
        finish(ErrorCode::kNoFolder);
    }
    return parent;
}

// Does nothing unless a deletion was requested, so an answer to the catalogue request cannot pass
// for success. The reply is built before finish, which reports the end.
void CDeleteCommand::succeed()
{
    if (!m_deleting) return;
    buildStatusReply(true);
    finish(ErrorCode::kNone);
}

CCmdDeleteFolder::CCmdDeleteFolder(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeleteCommand(reader, bodyLength, "CCmdDeleteFolder", "DeleteFolder", ErrorCode::kNoFolder)
{
}

// The refusals only set the error code and return false; the service then completes the command as
// failed, so finish is not called here.
bool CCmdDeleteFolder::execute()
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdDeleteFolder::execute...");
    if (!splitPath("CCmdDeleteFolder::execute: <")) return false;
    if (m_deviceName.empty()) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "No device name given.");
        setErrorCode(ErrorCode::kNoDeviceName);
        return false;
    }
    if (m_deviceName != kDeleteEmbroideryCard) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "Deleting a folder on device <",
                  m_deviceName, "> is not allowed!");
        setErrorCode(ErrorCode::kNotAllowed);
        return false;
    }
    return requestDevice(m_deviceName);
}

// Called for the catalogue first and again for the answer to the deletion; m_deleting tells the
// two apart.
void CCmdDeleteFolder::onFolder(const CFolderPtr& folder)
{
    if (m_deleting) {
        // The device answers a delete with the parent folder.
        succeed();
        return;
    }
    setCatalogFolder(folder);
    if (!m_valid || folder.get() != getCatalogFolder().get()) return;
    const CFolderPtr parent = targetParent(folder);
    if (parent.isNull()) return;
    const MMU::CRcPtrConst<PCC::CCatalogNode> child = findChild(*parent.get(), m_fileName);
    // The type is checked before the cast to CCatalogFolder below, which is unchecked. A file of
    // the same name therefore counts as a missing folder.
    if (child.isNull() || !child->isFolder()) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "CCmdDeleteFolder::visitFolder - <",
                  parent->getName(), "> NOT found!");
        finish(ErrorCode::kNoTargetFolder);
        return;
    }
    const std::string name = child->getName();
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdDeleteFolder::visitFolder - <", name,
              "> check if empty");
    // Only an empty folder is deleted; a single child, file or folder, ends the command with
    // kNotEmpty.
    if (static_cast<const PCC::CCatalogFolder&>(*child.get()).getChildCount() != 0) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, "CCmdDeleteFolder::visitFolder - <", name,
                  "> is NOT empty!");
        finish(ErrorCode::kNotEmpty);
        return;
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdDeleteFolder::visitFolder - <", name,
              "> deleting");
    // Set before the device is asked, so that even an answer arriving during the call is taken as
    // the end of the deletion.
    m_deleting = true;
    requestOfDevice([&](SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client) {
        device.deleteFolder(name, parent.get(), client);
    });
}

CCmdDeleteFile::CCmdDeleteFile(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeleteCommand(reader, bodyLength, "CCmdDeleteFile", "DeleteFile", ErrorCode::kNotDeleted)
{
}

bool CCmdDeleteFile::execute()
{
    return startWithDevice("CCmdDeleteFile::execute: <");
}

// Acts once, on the catalogue folder: a non-null m_currentFolder turns later calls away. The
// search goes through visitEntry, and if no entry has set m_deleting by the end, the command
// finishes with kNoEntry.
void CCmdDeleteFile::visitFolder(const CFolderPtr& folder)
{
    if (!m_valid || folder.get() != getCatalogFolder().get() || !m_currentFolder.isNull()) return;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdDeleteFile::visitFolder: <",
              folder->getName(), ">");
    m_currentFolder = targetParent(folder);
    if (m_currentFolder.isNull()) return;
    visitChildren(*m_currentFolder.get());
    if (!m_deleting) {
        m_valid = false;
        finish(ErrorCode::kNoEntry);
    }
}

// Only the entry's name is put in upper case, so m_fileName must already be. An entry "Rose.exp"
// matches "ROSE.EXP", and the device is then given "Rose.exp", the catalogue's own spelling. After
// the first match m_deleting keeps further entries out.
void CCmdDeleteFile::visitEntry(const CEntryPtr& entry)
{
    if (!m_valid || m_deleting || m_currentFolder.isNull() || toUpper(entry->getName()) != m_fileName) return;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdDeleteFile::visitEntry: delete file <",
              m_fileName, ">");
    m_deleting = true;
    const std::string name = entry->getName();
    const CFolderPtr parent = m_currentFolder;
    requestOfDevice([&](SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client) {
        device.deleteEntry(name, parent.get(), client);
    });
}

}  // namespace ADX
